// Reading a zip archive back as untrusted bytes: its central directory, and
// each member's data inflated piece by piece with its CRC-32 and sizes
// checked. Every offset and size is checked against the file before it is
// used, the data a member gives is capped, and no input makes the reader
// loop without progress: a damaged or hostile archive gives a short text
// saying what is wrong, never a crash or a hang. Only what an ordinary
// archiver writes is taken: one disk, no 64-bit records, no encryption,
// members stored or deflated.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_file.h"

struct inflate_state;  // ISA-L's

namespace archiver {

struct ZipMember {
  std::string name;  // as stored, byte for byte
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint32_t crc32 = 0;
  std::uint64_t packed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_header_offset = 0;
};

class ZipReader {
 public:
  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Takes the data a member gives, one piece after the other.
  using Sink = std::function<void(std::span<const std::uint8_t> piece)>;

  // Opens the archive and reads its directory: empty, or what is wrong.
  std::string Open(std::string_view dos_path);
  const std::vector<ZipMember>& Members() const { return members_; }

  // Reads one member's data to its end and hands it to sink: empty when it
  // inflated whole to the size and CRC-32 the directory gives, else what is
  // wrong. A member whose size is above size_limit is refused before any of
  // it is read, and inflating stops once its data passes that size.
  std::string ReadMember(const ZipMember& member, std::uint64_t size_limit, const Sink& sink);

  // Largest directory taken: far beyond any packet's few hundred members.
  static constexpr std::uint64_t kMaxDirectoryBytes = 1 << 20;
  static constexpr std::size_t kPieceBytes = 256 * 1024;

 private:
  std::string ReadDirectory(std::uint64_t offset, std::uint64_t size, std::uint32_t count);
  std::string DataStart(const ZipMember& member, std::uint64_t& start);
  std::string Inflate(const ZipMember& member, std::uint64_t start, std::uint64_t size_limit,
                      const Sink& sink, std::uint32_t& crc, std::uint64_t& size);
  std::string Copy(const ZipMember& member, std::uint64_t start, const Sink& sink,
                   std::uint32_t& crc);

  platform::InputFile file_;
  std::uint64_t directory_offset_ = 0;  // members' data lies before it
  std::vector<ZipMember> members_;
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> out_;
  std::unique_ptr<::inflate_state> inflate_state_;
};

}  // namespace archiver
