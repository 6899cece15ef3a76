/*
 * Turns plain spec structs into the fixed-size binary records of a message board and writes them
 * out as its files. The record builders start from a zeroed buffer, place fields at fixed offsets
 * through the Put helpers and, where the spec carries patches, apply those last. WriteBoard drives
 * the whole set, one file after another, with MessageBaseWriter keeping the parallel message files
 * and their running totals in step: Add for each message, then Finish once. Output goes through
 * BufferedWriter, whose Close reports write errors. Separate helpers build a checksummed journal
 * and read or patch files directly.
 */
#include "boardwriter/board_writer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {
namespace {

// Record sizes of the board's files.
constexpr std::size_t kConfigSize = 6331;
constexpr std::size_t kUserSize = 1016;
constexpr std::size_t kExtensionSize = 200;
constexpr std::size_t kLastReadSize = 400;
constexpr std::size_t kAreaSize = 224;
constexpr std::size_t kInfoSize = 406;
constexpr std::size_t kIndexSize = 3;
constexpr std::size_t kToEntrySize = 36;
constexpr std::size_t kHeaderSize = 187;
constexpr std::size_t kTextSize = 256;
// One byte less than the record, because the first byte holds the length.
constexpr std::size_t kTextRoom = 255;

constexpr std::size_t kBufferBytes = 1 << 20;

// Keeps the low 16 bits, so out-of-range numbers wrap instead of failing: 65537 becomes 1 and -1
// becomes 65535.
std::uint16_t Word(int value) {
  return static_cast<std::uint16_t>(value & 0xFFFF);
}
std::uint8_t Byte(int value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

void PutByteAt(Bytes& record, std::size_t at, std::uint8_t value) {
  record.at(at) = value;
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12. An offset outside the
// record throws through at().
void PutWordAt(Bytes& record, std::size_t at, std::uint16_t value) {
  record.at(at) = static_cast<std::uint8_t>(value & 0xFF);
  record.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutLongAt(Bytes& record, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    record.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Stores a length byte, then the characters. The room counts the length byte too, so it must be 1
// to 256: with room 36, a 50-character text is cut to 35. Bytes after the text are left as they
// were, which in a fresh record means zero.
void PutTextAt(Bytes& record, std::size_t at, std::size_t room, std::string_view text) {
  const std::size_t length = std::min(text.size(), room - 1);
  record.at(at) = static_cast<std::uint8_t>(length);
  for (std::size_t i = 0; i < length; ++i)
    record.at(at + 1 + i) = static_cast<std::uint8_t>(text[i]);
}

// Patches are applied in list order, so where two overlap the later one wins. The builders call
// this after setting their fields, which lets a patch override a regular value; one reaching past
// the record throws.
void ApplyPatches(Bytes& record, const std::vector<RawPatch>& patches) {
  for (const RawPatch& p : patches) {
    for (std::size_t i = 0; i < p.bytes.size(); ++i) record.at(p.offset + i) = p.bytes[i];
  }
}

Bytes ConfigRecordBytes(const ConfigSpec& config, std::string_view default_path) {
  Bytes r(kConfigSize, 0);
  PutTextAt(r, 995, 61,
            config.message_base_path ? *config.message_base_path : std::string(default_path));
  // Ten addresses of four words each, 8 bytes apart: the last starts at 1250 and ends just before
  // the board name at 1258.
  for (std::size_t k = 0; k < 10; ++k) {
    const NetAddressSpec& a = config.net_addresses[k];
    PutWordAt(r, 1178 + 8 * k, a.zone);
    PutWordAt(r, 1178 + 8 * k + 2, a.net);
    PutWordAt(r, 1178 + 8 * k + 4, a.node);
    PutWordAt(r, 1178 + 8 * k + 6, a.point);
  }
  PutTextAt(r, 1258, 39, config.board_name);
  PutTextAt(r, 1297, 77, config.default_origin);
  PutTextAt(r, 1374, 36, config.sysop_name);
  PutTextAt(r, 2503, 41, config.board_location);
  ApplyPatches(r, config.patches);
  return r;
}

Bytes UserRecordBytes(const UserSpec& user, std::uint32_t default_extension_index) {
  Bytes r(kUserSize, 0);
  PutTextAt(r, 0, 36, user.name);
  PutTextAt(r, 36, 26, user.location);
  PutTextAt(r, 387, 16, user.data_phone);
  PutTextAt(r, 403, 16, user.voice_phone);
  PutTextAt(r, 419, 6, user.last_call_time);
  PutTextAt(r, 425, 9, user.last_call_date);
  PutTextAt(r, 266, 36, user.handle);
  r[434] = user.deleted ? 0x01 : 0x00;
  for (std::size_t i = 0; i < 4; ++i) r[436 + i] = user.flags[i];
  PutWordAt(r, 450, user.security);
  PutLongAt(r, 456, user.calls);
  PutLongAt(r, 460, user.uploads);
  PutLongAt(r, 464, user.downloads);
  // The words start at 487, so 200 of them end at byte 886, clear of the extension index at 962. A
  // longer list is refused rather than cut.
  if (user.selection_words.size() > 200) throw std::runtime_error("more than 200 selection words");
  for (std::size_t k = 0; k < user.selection_words.size(); ++k)
    PutWordAt(r, 487 + 2 * k, user.selection_words[k]);
  PutLongAt(r, 962, user.extension_index ? *user.extension_index : default_extension_index);
  ApplyPatches(r, user.patches);
  return r;
}

// The area's number is not stored in the record; the position in the file stands for it, so the
// caller must write the records in number order.
Bytes AreaRecordBytes(const AreaSpec& area) {
  Bytes r(kAreaSize, 0);
  PutTextAt(r, 4, 41, area.name);
  r[45] = area.kind;
  r[46] = area.privacy;
  r[47] = area.options;
  PutWordAt(r, 52, area.read_security);
  for (std::size_t i = 0; i < 4; ++i) {
    r[54 + i] = area.read_flags[i];
    r[58 + i] = area.read_not_flags[i];
    r[64 + i] = area.write_flags[i];
    r[68 + i] = area.write_not_flags[i];
  }
  PutWordAt(r, 62, area.write_security);
  PutWordAt(r, 72, area.private_view_security);
  PutTextAt(r, 82, 61, area.origin);
  r[143] = area.aka_index;
  ApplyPatches(r, area.patches);
  return r;
}

// Area 1 is the word at 0 and area 200 the word at 398, which fills the record exactly. Areas
// missing from the map stay 0.
Bytes LastReadRecordBytes(const std::map<int, std::uint16_t>& last_read) {
  Bytes r(kLastReadSize, 0);
  for (const auto& [area, value] : last_read) {
    if (area < 1 || area > 200) throw std::runtime_error("last-read area outside 1..200");
    PutWordAt(r, 2 * static_cast<std::size_t>(area - 1), value);
  }
  return r;
}

// The index overrides let an entry disagree with its message's header, which takes number and area
// from the message itself.
Bytes IndexEntryBytes(const MessageSpec& message) {
  Bytes r(kIndexSize, 0);
  PutWordAt(r, 0, Word(message.index_number.value_or(message.number)));
  r[2] = Byte(message.index_area.value_or(message.area));
  return r;
}

Bytes ToEntryBytes(std::string_view to_name) {
  Bytes r(kToEntrySize, 0);
  PutTextAt(r, 0, 36, to_name);
  return r;
}

// text_start and text_count are what the writer worked out; values set in the message take
// precedence, so a header can point at text that is not its own.
Bytes HeaderBytes(const MessageSpec& m, std::uint16_t text_start, std::uint16_t text_count) {
  Bytes r(kHeaderSize, 0);
  PutWordAt(r, 0, Word(m.number));
  PutWordAt(r, 2, m.reply_to);
  PutWordAt(r, 8, m.text_start.value_or(text_start));
  PutWordAt(r, 10, m.text_count.value_or(text_count));
  PutWordAt(r, 12, m.dest_net);
  PutWordAt(r, 14, m.dest_node);
  PutWordAt(r, 16, m.orig_net);
  PutWordAt(r, 18, m.orig_node);
  r[20] = m.dest_zone;
  r[21] = m.orig_zone;
  r[24] = m.attributes;
  r[26] = Byte(m.area);
  PutTextAt(r, 27, 6, m.time);
  PutTextAt(r, 33, 9, m.date);
  PutTextAt(r, 42, 36, m.to);
  PutTextAt(r, 78, 36, m.from);
  PutTextAt(r, 114, 73, m.subject);
  ApplyPatches(r, m.header_patches);
  return r;
}

// Cuts the text into pieces of up to 255 bytes, regardless of line ends: 600 bytes give records of
// 255, 255 and 90. An empty text gives no record at all.
std::vector<Bytes> TextRecordBytes(std::string_view text) {
  std::vector<Bytes> records;
  for (std::size_t at = 0; at < text.size(); at += kTextRoom) {
    Bytes r(kTextSize, 0);
    PutTextAt(r, 0, kTextSize, text.substr(at, kTextRoom));
    records.push_back(std::move(r));
  }
  return records;
}

std::string BoardText(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += '\r';
  }
  return text;
}

BufferedWriter::BufferedWriter(const std::string& path, bool append)
    : path_(path), buffer_(kBufferBytes) {
  file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
  // Must come before the first write to the stream. The buffer has to outlive the open file, which
  // holds because the destructor closes the file before the members go.
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

// Closes what an exception left open; a failure here goes unreported, so callers that need to know
// call Close first.
BufferedWriter::~BufferedWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

void BufferedWriter::Write(const Bytes& bytes) {
  if (file_ == nullptr) throw std::runtime_error("write after close: " + path_);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    throw std::runtime_error("cannot write " + path_);
  }
}

void BufferedWriter::Close() {
  if (file_ == nullptr) return;
  const int rc = std::fclose(file_);
  // Cleared before the check, so that the destructor does not close the file a second time when
  // this throws. A second Close does nothing.
  file_ = nullptr;
  if (rc != 0) throw std::runtime_error("cannot write " + path_);
}

// The directory is put before the names as it is, so it must end with its own separator.
MessageBaseWriter::MessageBaseWriter(const std::string& dir)
    : dir_(dir),
      idx_(dir + "MSGIDX.BBS"),
      to_idx_(dir + "MSGTOIDX.BBS"),
      hdr_(dir + "MSGHDR.BBS"),
      txt_(dir + "MSGTXT.BBS") {}

void MessageBaseWriter::Add(const MessageSpec& message) {
  const std::vector<Bytes> text = TextRecordBytes(message.text);
  // Taken before the total grows, so it is the number of this message's first text record. Only 16
  // bits fit the header: record 65536 is given as 0.
  const auto start = static_cast<std::uint16_t>(text_records_ & 0xFFFF);
  for (const Bytes& record : text) txt_.Write(record);
  text_records_ += static_cast<std::uint32_t>(text.size());
  hdr_.Write(HeaderBytes(message, start, static_cast<std::uint16_t>(text.size() & 0xFFFF)));
  to_idx_.Write(ToEntryBytes(message.to));
  idx_.Write(IndexEntryBytes(message));
  ++count_;
  const std::uint16_t number = Word(message.number);
  if (!lowest_ || number < *lowest_) lowest_ = number;
  if (!highest_ || number > *highest_) highest_ = number;
  ++per_area_[message.area];
}

// Closes the four files first, so a failed flush throws before the info file is written. An Add
// after this throws as well, since the files are closed.
void MessageBaseWriter::Finish(const MsgInfoSpec& info) {
  idx_.Close();
  to_idx_.Close();
  hdr_.Close();
  txt_.Close();
  Bytes r(kInfoSize, 0);
  PutWordAt(r, 0, info.low.value_or(lowest_.value_or(0)));
  PutWordAt(r, 2, info.high.value_or(highest_.value_or(0)));
  PutWordAt(r, 4, info.active.value_or(static_cast<std::uint16_t>(count_ & 0xFFFF)));
  std::map<int, std::uint16_t> counts = per_area_;
  // Counts given in the spec replace the tallied ones area by area; areas it does not name keep
  // their tally.
  for (const auto& [area, value] : info.area_counts) counts[area] = value;
  for (const auto& [area, value] : counts) {
    // Area 1 lands at 6 and area 200 at 404, the last word of the record. Messages in other areas
    // have no slot here but still count in the active total.
    if (area >= 1 && area <= 200) PutWordAt(r, 4 + 2 * static_cast<std::size_t>(area), value);
  }
  ApplyPatches(r, info.patches);
  WriteFileBytes(dir_ + "MSGINFO.BBS", r);
}

void WriteBoard(const BoardSpec& board, const std::string& ra_dir, const std::string& msg_dir) {
  WriteFileBytes(ra_dir + "CONFIG.RA", ConfigRecordBytes(board.config, msg_dir));

  BufferedWriter areas(ra_dir + "MESSAGES.RA");
  for (std::size_t i = 0; i < board.area_records; ++i) {
    AreaSpec empty;
    empty.number = static_cast<int>(i + 1);
    empty.name.clear();
    // Numbers without a spec get a nameless record, which keeps later areas at their positions. If
    // two specs share a number, the last one is used; a number above area_records is not written.
    const AreaSpec* spec = &empty;
    for (const AreaSpec& a : board.areas) {
      if (a.number == static_cast<int>(i + 1)) spec = &a;
    }
    areas.Write(AreaRecordBytes(*spec));
  }
  areas.Close();

  BufferedWriter users(msg_dir + "USERS.BBS");
  // At least one extension record per user, more when an explicit index points further: three
  // users, one with index 7, make 8 records. An extension_records value in the spec overrides
  // this.
  std::size_t extensions = board.users.size();
  for (std::size_t i = 0; i < board.users.size(); ++i) {
    const UserSpec& u = board.users[i];
    users.Write(UserRecordBytes(u, static_cast<std::uint32_t>(i)));
    if (u.extension_index)
      extensions = std::max(extensions, static_cast<std::size_t>(*u.extension_index) + 1);
  }
  users.Close();

  BufferedWriter xi(msg_dir + "USERSXI.BBS");
  for (std::size_t i = 0; i < board.extension_records.value_or(extensions); ++i)
    xi.Write(Bytes(kExtensionSize, 0));
  xi.Close();

  BufferedWriter lastread(msg_dir + "LASTREAD.BBS");
  for (std::size_t i = 0; i < board.last_read_records.value_or(board.users.size()); ++i) {
    std::map<int, std::uint16_t> values;
    for (const LastReadSpec& l : board.last_reads) {
      // Matches on the zero-based position of the user record; the last match wins, and a user
      // without one gets a zeroed record.
      if (l.user == i) values = l.last_read;
    }
    lastread.Write(LastReadRecordBytes(values));
  }
  lastread.Close();

  MessageBaseWriter base(msg_dir);
  for (const MessageSpec& m : board.messages) base.Add(m);
  base.Finish(board.info);
}

void WriteBoard(const BoardSpec& board, const std::string& dir) {
  WriteBoard(board, dir, dir);
}

namespace {

// 64-bit FNV-1a over the bytes from "from" up to but not including "to".
std::uint64_t Fnv64(const Bytes& b, std::size_t from, std::size_t to) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::size_t i = from; i < to; ++i) {
    h ^= b[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Low byte first, without a bounds check, unlike the Put helpers above. The width must not exceed
// 8, the size of the value.
void PutLittle(Bytes& b, std::size_t at, std::uint64_t v, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes JournalEntryBytes(std::uint64_t low, std::uint64_t high, std::uint16_t msg_number) {
  Bytes b(24, 0);
  PutLittle(b, 0, low, 8);
  PutLittle(b, 8, high, 8);
  PutLittle(b, 16, msg_number, 2);
  // Comes last because it covers the 20 bytes before it, including the two zero bytes at 18. Only
  // the low 32 bits of the hash are kept.
  PutLittle(b, 20, Fnv64(b, 0, 20), 4);
  return b;
}

Bytes JournalBytes(std::size_t entries, std::uint64_t high, std::uint64_t rewrite) {
  Bytes b(1024, 0);
  const std::string magic = "DMJRNL01";
  std::copy(magic.begin(), magic.end(), b.begin());
  PutLittle(b, 1008, rewrite, 8);
  // Covers the magic, the zero filling and the rewrite value, so these must be in place first.
  PutLittle(b, 1016, Fnv64(b, 0, 1016), 8);
  b.reserve(1024 + 24 * entries);
  for (std::size_t n = 0; n < entries; ++n) {
    // Entry n carries n as its low half, so entries differ even where the number repeats: it wraps
    // after 32767, giving entry 32768 number 0.
    const Bytes entry = JournalEntryBytes(n, high, static_cast<std::uint16_t>(n & 0x7FFF));
    b.insert(b.end(), entry.begin(), entry.end());
  }
  return b;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  BufferedWriter out(path);
  out.Write(bytes);
  // Closed explicitly, since data still in the buffer may fail to reach the file only now and the
  // destructor would hide that.
  out.Close();
}

void PatchFile(const std::string& path, std::size_t offset, const Bytes& bytes) {
  // Opening for both reading and writing keeps the existing content, where writing alone would
  // empty the file. A missing file is an error, not created.
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!f) throw std::runtime_error("cannot open " + path);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot patch " + path);
}

}  // namespace testsupport
