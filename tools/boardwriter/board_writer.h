// The board writer: from a small description it writes every file
// of an RA board (CONFIG.RA, USERS.BBS, USERSXI.BBS, LASTREAD.BBS,
// MESSAGES.RA and the message base) into a directory. Each field goes to its
// documented offset through this file's own byte code, so that a layout
// mistake in the program cannot hide behind the same mistake in a fixture.
// The tests and the sample-board maker link it; it includes nothing of the
// program's or the tests' own code.
//
// Texts are stored as the board stores them: messages as lines ended by CR in
// records filled to 255 characters; control lines begin with byte 1. Odd
// values that no field can express (a length byte too large, bytes behind a
// text) go in as RawPatch bytes laid over a record after its fields.
//
// A host file that cannot be written or read throws std::runtime_error with
// its path, which fails the test: fixtures never fail silently.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Bytes laid over a record at an offset after its fields were put.
struct RawPatch {
  std::size_t offset = 0;
  Bytes bytes;
};

// --- Byte code: little-endian integers and short strings --------------------

void PutByteAt(Bytes& record, std::size_t at, std::uint8_t value);
void PutWordAt(Bytes& record, std::size_t at, std::uint16_t value);
void PutLongAt(Bytes& record, std::size_t at, std::uint32_t value);
// A short string of the given room: length byte, then at most room - 1
// characters (a longer text is cut, as the board would store it).
void PutTextAt(Bytes& record, std::size_t at, std::size_t room, std::string_view text);
void ApplyPatches(Bytes& record, const std::vector<RawPatch>& patches);

// --- Descriptions ------------------------------------------------------------

struct NetAddressSpec {
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
};

struct ConfigSpec {
  // Stored at 995 as it stands; unset: the message base directory as a host
  // path ending in "/".
  std::optional<std::string> message_base_path;
  std::array<NetAddressSpec, 10> net_addresses{};
  std::string board_name = "Test Board";
  std::string default_origin = "The test board";
  std::string sysop_name = "Sam Sysop";
  std::string board_location = "Testville";
  std::vector<RawPatch> patches;
};

struct UserSpec {
  std::string name = "Joe Blow";
  std::string location = "Springfield";
  std::string data_phone = "555-0100";
  std::string voice_phone = "555-0101";
  std::string last_call_time = "12:34";
  std::string last_call_date = "01-02-93";
  std::string handle;    // 266, room 36
  bool deleted = false;  // Attribute (434) bit 0
  std::array<std::uint8_t, 4> flags{};
  std::uint16_t security = 100;
  std::uint32_t calls = 0, uploads = 0, downloads = 0;
  // The words from offset 487 on, in order (at most 200): each the number of
  // a selected area, 0 for an empty slot. Words after these stay 0.
  std::vector<std::uint16_t> selection_words;
  // Unset: the user's own position in the list.
  std::optional<std::uint32_t> extension_index;
  std::vector<RawPatch> patches;
};

struct AreaSpec {
  int number = 1;  // the area: record number + 1 in MESSAGES.RA
  std::string name = "General";
  std::uint8_t kind = 0;  // 1 netmail, 2 echomail, else local
  std::uint8_t privacy = 0;
  std::uint8_t options = 0;
  std::uint16_t read_security = 0;
  std::array<std::uint8_t, 4> read_flags{};
  std::array<std::uint8_t, 4> read_not_flags{};   // 58
  std::uint16_t write_security = 0;               // 62
  std::array<std::uint8_t, 4> write_flags{};      // 64
  std::array<std::uint8_t, 4> write_not_flags{};  // 68
  std::uint16_t private_view_security = 0;
  std::string origin;
  std::uint8_t aka_index = 0;
  std::vector<RawPatch> patches;
};

struct MessageSpec {
  int area = 1;    // stored as one byte in the index and the header: 0 or 201 work
  int number = 1;  // stored as a 16-bit word: -1 or 0x8000 read back negative
  // The index entry's own values when they should differ from the header's.
  std::optional<int> index_number;
  std::optional<int> index_area;
  std::uint16_t reply_to = 0;
  std::string from = "Sam Sysop";
  std::string to = "Joe Blow";
  std::string subject = "Hello";
  std::string date = "01-02-93";
  std::string time = "12:34";
  std::uint8_t attributes = 0;
  std::uint16_t dest_net = 0, dest_node = 0, orig_net = 0, orig_node = 0;
  std::uint8_t dest_zone = 0, orig_zone = 0;
  // The text as stored, any bytes; cut into records of 255 characters. An
  // empty text takes no record (TextCount 0).
  std::string text;
  // Header values when they should differ from where the text went.
  std::optional<std::uint16_t> text_start;
  std::optional<std::uint16_t> text_count;
  std::vector<RawPatch> header_patches;
};

struct LastReadSpec {
  std::size_t user = 0;                    // the record number
  std::map<int, std::uint16_t> last_read;  // area 1..200 -> LastRead
};

struct MsgInfoSpec {
  // Unset: counted from the messages written (low: the lowest number or 0,
  // high: the highest number, active: the count, per area: the count).
  std::optional<std::uint16_t> low, high, active;
  std::map<int, std::uint16_t> area_counts;  // overrides per area
  std::vector<RawPatch> patches;
};

struct BoardSpec {
  ConfigSpec config;
  std::vector<UserSpec> users;
  std::vector<AreaSpec> areas;  // areas not named get an empty record
  std::vector<MessageSpec> messages;
  std::vector<LastReadSpec> last_reads;
  MsgInfoSpec info;
  std::size_t area_records = 200;                // records in MESSAGES.RA
  std::optional<std::size_t> last_read_records;  // unset: one per user
  std::optional<std::size_t> extension_records;  // unset: enough for every user
};

// --- Records -------------------------------------------------------------------

Bytes ConfigRecordBytes(const ConfigSpec& config, std::string_view default_path);
Bytes UserRecordBytes(const UserSpec& user, std::uint32_t default_extension_index);
Bytes AreaRecordBytes(const AreaSpec& area);
Bytes LastReadRecordBytes(const std::map<int, std::uint16_t>& last_read);
Bytes IndexEntryBytes(const MessageSpec& message);
Bytes ToEntryBytes(std::string_view to_name);
Bytes HeaderBytes(const MessageSpec& message, std::uint16_t text_start, std::uint16_t text_count);
// The text cut into 256-byte records of up to 255 characters each.
std::vector<Bytes> TextRecordBytes(std::string_view text);
// Lines as the board stores them: each followed by CR.
std::string BoardText(std::initializer_list<std::string_view> lines);

// --- Files ---------------------------------------------------------------------

// A host file written through a large buffer.
class BufferedWriter {
 public:
  explicit BufferedWriter(const std::string& path, bool append = false);
  ~BufferedWriter();
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;
  void Write(const Bytes& bytes);
  void Close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
};

// Writes the message base files MSGIDX.BBS, MSGTOIDX.BBS, MSGHDR.BBS and
// MSGTXT.BBS message by message through large buffers, then MSGINFO.BBS at
// Finish: quick enough for bases of 65,536 messages.
class MessageBaseWriter {
 public:
  explicit MessageBaseWriter(const std::string& dir);  // dir ends in "/"
  void Add(const MessageSpec& message);
  void Finish(const MsgInfoSpec& info = {});
  std::uint32_t TextRecords() const { return text_records_; }

 private:
  std::string dir_;
  BufferedWriter idx_, to_idx_, hdr_, txt_;
  std::uint32_t text_records_ = 0;
  std::uint32_t count_ = 0;
  std::optional<std::uint16_t> lowest_, highest_;
  std::map<int, std::uint16_t> per_area_;
};

// Writes every file of the board: CONFIG.RA and MESSAGES.RA into ra_dir, the
// user files and the message base into msg_dir (both host paths ending in
// "/"). The one-directory form puts all of them together.
void WriteBoard(const BoardSpec& board, const std::string& ra_dir, const std::string& msg_dir);
void WriteBoard(const BoardSpec& board, const std::string& dir);

// A posting journal (DMJOURNL.BBS) as docs/host.md lays it out: a head with
// no posting under way and that rewrite number (0: as a journal written
// before the number was kept), then the entries; JournalEntryBytes is one of
// them. Entry n of JournalBytes has the fingerprint {n, high} and the
// message number n & 0x7FFF.
Bytes JournalBytes(std::size_t entries, std::uint64_t high = 7, std::uint64_t rewrite = 0);
Bytes JournalEntryBytes(std::uint64_t low, std::uint64_t high, std::uint16_t msg_number);

// A whole host file as bytes, to compare a board file before and after.
Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
// Overwrites bytes of an existing file in place.
void PatchFile(const std::string& path, std::size_t offset, const Bytes& bytes);

}  // namespace testsupport
