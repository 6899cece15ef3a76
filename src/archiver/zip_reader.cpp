#include "archiver/zip_reader.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace archiver {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kDirectorySignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::uint16_t kFlagEncrypted = 0x0001;

std::uint16_t Word(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Dword(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The zip CRC-32 (reflected, IEEE), carried on from crc piece by piece.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  // Pieces are far below ISA-L's 64-bit length.
  return ::crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

}  // namespace

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

std::string ZipReader::Open(std::string_view dos_path) {
  members_.clear();
  if (file_.Open(dos_path) != 0) return "cannot be opened";
  const std::uint64_t file_size = file_.Size();
  if (file_size < kEndSize) return "too short for a zip archive";

  // The end record lies in the last 22 bytes plus at most a comment's length;
  // the last signature whose record and comment end with the file is it.
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, kEndSize + kMaxCommentSize);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(tail_size));
  if (!file_.ReadAt(file_size - tail_size, tail)) return "cannot be read";
  const std::uint8_t* end = nullptr;
  for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
    const std::uint8_t* p = tail.data() + at;
    if (Dword(p) == kEndSignature && at + kEndSize + Word(p + 20) == tail.size()) {
      end = p;
      break;
    }
  }
  if (end == nullptr) return "no end of central directory";
  const std::uint64_t end_offset =
      file_size - tail_size + static_cast<std::uint64_t>(end - tail.data());
  const std::uint16_t disk = Word(end + 4);
  const std::uint16_t directory_disk = Word(end + 6);
  const std::uint16_t count_here = Word(end + 8);
  const std::uint16_t count = Word(end + 10);
  const std::uint32_t directory_size = Dword(end + 12);
  const std::uint32_t directory_offset = Dword(end + 16);
  if (disk != 0 || directory_disk != 0 || count_here != count) return "spans several disks";
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF)
    return "has 64-bit records";
  if (std::uint64_t{directory_offset} + directory_size > end_offset)
    return "central directory past its end";
  if (directory_size > kMaxDirectoryBytes) return "central directory too large";
  return ReadDirectory(directory_offset, directory_size, count);
}

std::string ZipReader::ReadDirectory(std::uint64_t offset, std::uint64_t size,
                                     std::uint32_t count) {
  std::vector<std::uint8_t> directory(static_cast<std::size_t>(size));
  if (!file_.ReadAt(offset, directory)) return "cannot be read";
  directory_offset_ = offset;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (directory.size() - at < kDirectoryEntrySize) return "central directory cut short";
    const std::uint8_t* p = directory.data() + at;
    if (Dword(p) != kDirectorySignature) return "central directory damaged";
    const std::size_t name_size = Word(p + 28);
    const std::size_t rest = name_size + Word(p + 30) + Word(p + 32);  // name, extra, comment
    if (directory.size() - at - kDirectoryEntrySize < rest) return "central directory cut short";
    ZipMember m;
    m.flags = Word(p + 8);
    m.method = Word(p + 10);
    m.crc32 = Dword(p + 16);
    m.packed_size = Dword(p + 20);
    m.size = Dword(p + 24);
    m.local_header_offset = Dword(p + 42);
    m.name.assign(reinterpret_cast<const char*>(p + kDirectoryEntrySize), name_size);
    if (m.packed_size == 0xFFFFFFFF || m.size == 0xFFFFFFFF || m.local_header_offset == 0xFFFFFFFF)
      return "has 64-bit records";
    members_.push_back(std::move(m));
    at += kDirectoryEntrySize + rest;
  }
  return {};
}

std::string ZipReader::DataStart(const ZipMember& member, std::uint64_t& start) {
  if ((member.flags & kFlagEncrypted) != 0) return "encrypted";
  if (member.method != 0 && member.method != 8) return "packed by an unknown method";
  std::array<std::uint8_t, kLocalHeaderSize> local{};
  if (member.local_header_offset + kLocalHeaderSize > directory_offset_ ||
      !file_.ReadAt(member.local_header_offset, local) || Dword(local.data()) != kLocalSignature)
    return "local header missing";
  start = member.local_header_offset + kLocalHeaderSize + Word(local.data() + 26) +
          Word(local.data() + 28);
  // The data lies wholly before the central directory.
  if (start > directory_offset_ || member.packed_size > directory_offset_ - start)
    return "data past the end";
  return {};
}

std::string ZipReader::ReadMember(const ZipMember& member, std::uint64_t size_limit,
                                  const Sink& sink) {
  if (member.size > size_limit) return "larger than written";
  std::uint64_t start = 0;
  if (std::string fault = DataStart(member, start); !fault.empty()) return fault;
  in_.resize(kPieceBytes);
  std::uint32_t crc = 0;
  std::uint64_t size = member.packed_size;
  const std::string fault = member.method == 0
                                ? Copy(member, start, sink, crc)
                                : Inflate(member, start, size_limit, sink, crc, size);
  if (!fault.empty()) return fault;
  if (size != member.size) return "size wrong";
  if (crc != member.crc32) return "CRC wrong";
  return {};
}

std::string ZipReader::Copy(const ZipMember& member, std::uint64_t start, const Sink& sink,
                            std::uint32_t& crc) {
  if (member.packed_size != member.size) return "size wrong";
  for (std::uint64_t done = 0; done < member.size;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, member.size - done));
    const std::span<const std::uint8_t> piece(in_.data(), n);
    if (!file_.ReadAt(start + done, {in_.data(), n})) return "data past the end";
    crc = Crc32(crc, piece);
    sink(piece);
    done += n;
  }
  return {};
}

std::string ZipReader::Inflate(const ZipMember& member, std::uint64_t start,
                               std::uint64_t size_limit, const Sink& sink, std::uint32_t& crc,
                               std::uint64_t& size) {
  // ISA-L inflates about twice and takes the CRC-32 ten times as fast as zlib,
  // which keeps the check of a full base's packet a small part of the export.
  // Raw deflate (no wrapper); the CRC-32 is taken of the data as it comes.
  // One state for every member, made once without clearing its tables:
  // initialising it sets what inflating reads.
  if (!inflate_state_) inflate_state_ = std::make_unique_for_overwrite<inflate_state>();
  inflate_state* const state = inflate_state_.get();
  ::isal_inflate_init(state);
  state->crc_flag = ISAL_DEFLATE;
  out_.resize(kPieceBytes);
  std::uint64_t read = 0;
  size = 0;
  for (;;) {
    if (state->avail_in == 0 && read < member.packed_size) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, member.packed_size - read));
      if (!file_.ReadAt(start + read, {in_.data(), n})) return "data past the end";
      read += n;
      state->next_in = in_.data();
      state->avail_in = static_cast<std::uint32_t>(n);
    }
    state->next_out = out_.data();
    state->avail_out = static_cast<std::uint32_t>(out_.size());
    const int result = ::isal_inflate(state);
    if (result < 0) return "data damaged";
    const std::size_t made = out_.size() - state->avail_out;
    if (made > size_limit - size) return "larger than written";
    size += made;
    const std::span<const std::uint8_t> piece(out_.data(), made);
    crc = Crc32(crc, piece);
    if (made > 0) sink(piece);
    if (state->block_state == ISAL_BLOCK_FINISH) break;
    // All input given, room to fill and nothing made: the deflate data ends
    // before its last block.
    if (made == 0 && state->avail_in == 0 && read == member.packed_size) return "data cut short";
  }
  if (state->avail_in != 0 || read != member.packed_size) return "size wrong";
  return {};
}

}  // namespace archiver
