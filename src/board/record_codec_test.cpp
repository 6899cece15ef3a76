// The record codecs against the documented layout: bytes stored by the
// program's setters are compared with literal bytes at the documented
// offsets, and records put together by the test-side board writer are read
// back through every accessor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board_open.h"
#include "board/config_records.h"
#include "board/msgbase_reader.h"
#include "board/msgbase_records.h"
#include "boardwriter/board_writer.h"
#include "platform/dos_error.h"
#include "support/board_fixture.h"
#include "support/export_records.h"

namespace board {
namespace {

using testsupport::Bytes;
using testsupport::RawPatch;

// What every byte a setter does not own holds before the setters run: the
// bytes around and behind each field must keep it.
constexpr std::uint8_t kFill = 0xA5;

// Gives back all the bytes of a record after `set` has run on it. The record starts full of kFill
// rather than zeros, so a setter that clears or writes beyond its own field leaves a visible
// change. Callers name Record themselves, because it cannot be deduced from a lambda passed as a
// std::function.
template <class Record>
Bytes Encoded(const std::function<void(Record&)>& set) {
  Record r;
  r.raw.fill(kFill);
  set(r);
  return Bytes(r.raw.begin(), r.raw.end());
}

// A short string as literal bytes: the length byte, then the characters.
RawPatch Text(std::size_t offset, std::string_view s) {
  // The parentheses matter: they make one byte holding the size, where braces would make two
  // bytes, 1 and the size. The size must be at most 255 to fit the length byte.
  Bytes bytes(1, static_cast<std::uint8_t>(s.size()));
  for (char c : s) bytes.push_back(static_cast<std::uint8_t>(c));
  // The patch ends with the last character, so the rest of the field is expected to keep kFill,
  // just as PutShortString leaves the bytes behind a text alone.
  return {offset, bytes};
}

// One record type with its setters already run: `encoded` is what they stored, `expected` the
// literal bytes they should have stored, and `record` names the case in a failure.
struct EncodeCase {
  const char* record;
  Bytes encoded;
  std::vector<RawPatch> expected;  // laid over a record of kFill
};

// Compares whole records with hand-written bytes. Setting a value and getting it back would prove
// less: getter and setter share one field constant, so a wrong offset would still give the value
// back.
TEST(RecordCodecTest, SettersPutEachFieldAtItsOffsetAndNothingElse) {
  const std::string long_text(300, 'x');
  const EncodeCase cases[] = {
      {"MsgHeader",
       Encoded<MsgHeader>([](MsgHeader& h) {
         // The two bytes of each word differ, so a swapped order is noticed: 0x1234 has to appear
         // as 0x34 at offset 0 and 0x12 at offset 1. The values also differ from field to field,
         // which exposes two exchanged fields.
         h.SetMsgNumber(0x1234);
         h.SetReplyToNumber(0xABCD);
         h.SetReserved1(0x0102);
         h.SetReserved2(0x0304);
         h.SetTextStart(0x0506);
         h.SetTextCount(0x0708);
         h.SetDestNet(0x090A);
         h.SetDestNode(0x0B0C);
         h.SetOrigNet(0x0D0E);
         h.SetOrigNode(0x0F10);
         h.SetDestZone(0x11);
         h.SetOrigZone(0x12);
         h.SetReserved3(0x1314);
         h.SetMsgAttributes(0x15);
         h.SetReserved4(0x16);
         h.SetAreaNumber(0x17);
         // Five characters fill this field exactly: the length byte at 27, the text at 28 to 32,
         // and the date's length byte follows at 33.
         h.SetPostTime("12:34");
         h.SetPostDate("01-02-93");
         // A text shorter than its room: the length byte and eight characters take 42 to 50, and
         // 51 to 77 must still hold kFill.
         h.SetToName("Joe Blow");
         h.SetFromName("Sam");
         h.SetSubject("Hi");
       }),
       {{0, {0x34, 0x12}},  {2, {0xCD, 0xAB}},    {4, {0x02, 0x01}},    {6, {0x04, 0x03}},
        {8, {0x06, 0x05}},  {10, {0x08, 0x07}},   {12, {0x0A, 0x09}},   {14, {0x0C, 0x0B}},
        {16, {0x0E, 0x0D}}, {18, {0x10, 0x0F}},   {20, {0x11}},         {21, {0x12}},
        {22, {0x14, 0x13}}, {24, {0x15}},         {25, {0x16}},         {26, {0x17}},
        Text(27, "12:34"),  Text(33, "01-02-93"), Text(42, "Joe Blow"), Text(78, "Sam"),
        Text(114, "Hi")}},
      // Texts longer than their room keep room - 1 characters.
      {"MsgHeader cut",
       Encoded<MsgHeader>([&](MsgHeader& h) {
         // Eight characters meet a room of 6, so the length byte must become 5, not 8, and the
         // date field from offset 33 on must stay untouched.
         h.SetPostTime("12:34:56");
         // The cut has to come before the length is narrowed to a byte: 300 uncut would be stored
         // as 300 - 256 = 44, while the field holds 72 characters.
         h.SetSubject(long_text);
       }),
       {Text(27, "12:34"), Text(114, std::string(72, 'x'))}},
      {"MsgIndexEntry",
       Encoded<MsgIndexEntry>([](MsgIndexEntry& e) {
         // The number is signed here: -2 is 0xFFFE in two's complement, stored as 0xFE, 0xFF. The
         // area number follows directly as a single byte.
         e.SetMsgNumber(-2);
         e.SetAreaNumber(201);
       }),
       {{0, {0xFE, 0xFF, 201}}}},
      {"MsgToEntry",
       Encoded<MsgToEntry>([&](MsgToEntry& e) { e.SetToName(long_text); }),
       {Text(0, std::string(35, 'x'))}},
      {"MsgBaseInfo",
       Encoded<MsgBaseInfo>([](MsgBaseInfo& i) {
         // The low message number is deliberately not set, so offsets 0 and 1 must keep kFill. The
         // first patch starts at 2 and covers the high number, the active count and the count of
         // area 1 in one run.
         i.SetHighMsgNumber(0x0102);
         i.SetActiveMsgCount(0x0304);
         i.SetAreaMsgCount(1, 0x0506);
         // Areas count from 1 and their words start at offset 6, so area 200 lies at 6 + 199 * 2 =
         // 404 and ends with the record's last byte, 405.
         i.SetAreaMsgCount(200, 0x0708);
       }),
       {{2, {0x02, 0x01, 0x04, 0x03, 0x06, 0x05}}, {404, {0x08, 0x07}}}},
      {"LastReadRecord",
       Encoded<LastReadRecord>([](LastReadRecord& l) {
         l.SetLastRead(1, 0x1122);
         l.SetLastRead(2, 0x3344);
         // There is nothing in front of the row in this record: area 1 lies at offset 0 and area
         // 200 at 199 * 2 = 398.
         l.SetLastRead(200, 0x5566);
       }),
       {{0, {0x22, 0x11, 0x44, 0x33}}, {398, {0x66, 0x55}}}},
      {"MsgTextRecord",
       Encoded<MsgTextRecord>([&](MsgTextRecord& t) { t.SetText(long_text); }),
       {Text(0, std::string(255, 'x'))}},
      {"PendingEntry",
       Encoded<PendingEntry>([](PendingEntry& p) { p.SetHeaderRecord(0xBEEF); }),
       {{0, {0xEF, 0xBE}}}},
  };
  for (const EncodeCase& c : cases) {
    // The expected record starts from the same fill as the encoded one, so comparing the full
    // length checks the bytes no patch names as well.
    Bytes expected(c.encoded.size(), kFill);
    testsupport::ApplyPatches(expected, c.expected);
    EXPECT_EQ(c.encoded, expected) << c.record;
  }
}

// Checks the getters against bytes that the test-side writer lays out, not the records' own
// setters. An offset wrong in both getter and setter would therefore still fail here.
TEST(RecordCodecTest, MessageBaseRecordsReadTheBoardWritersFields) {
  const testsupport::MessageSpec m{.area = 201,
                                   .number = 0xFFFE,
                                   .reply_to = 0x8001,
                                   .from = "Sam Sysop",
                                   .to = "Joe Blow",
                                   .subject = "Greetings",
                                   .date = "12-31-99",
                                   .time = "23:59",
                                   .attributes = 0x48,
                                   .dest_net = 0x0102,
                                   .dest_node = 0x0304,
                                   .orig_net = 0x0506,
                                   .orig_node = 0x0708,
                                   .dest_zone = 9,
                                   .orig_zone = 10};
  // The two extra arguments are the text start and text count, which belong to the place of the
  // text in the base and not to the message itself.
  const auto h = testsupport::AsRecord<MsgHeader>(testsupport::HeaderBytes(m, 0x1112, 0x1314));
  EXPECT_EQ(h.MsgNumber(), 0xFFFE);
  EXPECT_EQ(h.ReplyToNumber(), 0x8001);
  EXPECT_EQ(h.TextStart(), 0x1112);
  EXPECT_EQ(h.TextCount(), 0x1314);
  EXPECT_EQ(h.DestNet(), 0x0102);
  EXPECT_EQ(h.DestNode(), 0x0304);
  EXPECT_EQ(h.OrigNet(), 0x0506);
  EXPECT_EQ(h.OrigNode(), 0x0708);
  EXPECT_EQ(h.DestZone(), 9);
  EXPECT_EQ(h.OrigZone(), 10);
  EXPECT_EQ(h.MsgAttributes(), 0x48);
  EXPECT_EQ(h.AreaNumber(), 201);
  EXPECT_EQ(h.PostTime(), "23:59");
  EXPECT_EQ(h.PostDate(), "12-31-99");
  EXPECT_EQ(h.ToName(), "Joe Blow");
  EXPECT_EQ(h.FromName(), "Sam Sysop");
  EXPECT_EQ(h.Subject(), "Greetings");

  const auto e = testsupport::AsRecord<MsgIndexEntry>(testsupport::IndexEntryBytes(m));
  // The same 0xFFFE that the header reads as 65534 is -2 here, because the index entry's number is
  // signed.
  EXPECT_EQ(e.MsgNumber(), -2);
  EXPECT_EQ(e.AreaNumber(), 201);
  EXPECT_EQ(testsupport::AsRecord<MsgToEntry>(testsupport::ToEntryBytes("Joe Blow")).ToName(),
            "Joe Blow");
  // 255 characters are the most a length byte can state, so this text fills one text record
  // completely and the first record must hold it all.
  const std::string text(255, 't');
  EXPECT_EQ(testsupport::AsRecord<MsgTextRecord>(testsupport::TextRecordBytes(text).at(0)).Text(),
            text);
  const auto last = testsupport::AsRecord<LastReadRecord>(
      testsupport::LastReadRecordBytes({{1, 0x0102}, {2, 3}, {200, 0xFFFF}}));
  EXPECT_EQ(last.LastRead(1), 0x0102);
  EXPECT_EQ(last.LastRead(2), 3);
  // Area 199 was not listed and must read 0. An index off by one would pick up the 0xFFFF of area
  // 200 instead.
  EXPECT_EQ(last.LastRead(199), 0);
  EXPECT_EQ(last.LastRead(200), 0xFFFF);

  testsupport::BoardDir d;
  testsupport::MessageBaseWriter base(d.dir);
  // Finish has to come before the read below, which takes the record from the MSGINFO.BBS file in
  // the directory.
  base.Finish({.low = 0x0102,
               .high = 0x0304,
               .active = 0x0506,
               .area_counts = {{1, 0x0708}, {200, 0x090A}}});
  const auto info =
      testsupport::AsRecord<MsgBaseInfo>(testsupport::ReadFileBytes(d.dir + "MSGINFO.BBS"));
  EXPECT_EQ(info.LowMsgNumber(), 0x0102);
  EXPECT_EQ(info.HighMsgNumber(), 0x0304);
  EXPECT_EQ(info.ActiveMsgCount(), 0x0506);
  EXPECT_EQ(info.AreaMsgCount(1), 0x0708);
  EXPECT_EQ(info.AreaMsgCount(2), 0);
  EXPECT_EQ(info.AreaMsgCount(200), 0x090A);
}

// Does for the configuration, user and area records what the test above does for the message base:
// the writer makes the bytes, and the getters must find each field in them.
TEST(RecordCodecTest, BoardRecordsReadTheBoardWritersFields) {
  testsupport::ConfigSpec cs{.message_base_path = "C:\\RA\\MSG\\",
                             .board_name = "North BBS",
                             .default_origin = "North, the board",
                             .sysop_name = "Sam Sysop",
                             .board_location = "Northtown"};
  // Two entries far apart check the distance between entries as well as the first offset. The
  // second has distinct high and low bytes in each part, so a swapped byte order fails too.
  cs.net_addresses[0] = {1, 2, 3, 4};
  cs.net_addresses[9] = {0x0102, 0x0304, 0x0506, 0x0708};
  const BoardConfig config = testsupport::MakeConfig(cs);
  EXPECT_EQ(config.MessageBasePath(), "C:\\RA\\MSG\\");
  for (int k : {0, 9}) {
    const BoardConfig::NetAddress a = config.NetAddresses(k);
    const testsupport::NetAddressSpec& want = cs.net_addresses[static_cast<std::size_t>(k)];
    EXPECT_EQ(a.Zone, want.zone) << k;
    EXPECT_EQ(a.Net, want.net) << k;
    EXPECT_EQ(a.Node, want.node) << k;
    EXPECT_EQ(a.Point, want.point) << k;
  }
  // An entry that was not filled in reads as zero, so nothing has spilled over from entries 0 or
  // 9.
  EXPECT_EQ(config.NetAddresses(5).Net, 0);
  EXPECT_EQ(config.BoardName(), "North BBS");
  EXPECT_EQ(config.DefaultOrigin(), "North, the board");
  EXPECT_EQ(config.SysopName(), "Sam Sysop");
  EXPECT_EQ(config.BoardLocation(), "Northtown");

  // Selection words are addressed from 0, unlike the areas of the last-read and count rows, which
  // start at 1. The first and last of the 200 words are both set to catch an index shifted by one.
  std::vector<std::uint16_t> words(200, 0);
  words[0] = 7;
  words[2] = 0x0105;
  words[199] = 200;
  const testsupport::UserSpec us{.name = "Joe Blow",
                                 .location = "Springfield",
                                 .data_phone = "555-0100",
                                 .voice_phone = "555-0101",
                                 .last_call_time = "12:34",
                                 .last_call_date = "01-02-93",
                                 .flags = {1, 2, 4, 0x80},
                                 .security = 0x0102,
                                 .calls = 0x01020304,
                                 .uploads = 0x05060708,
                                 .downloads = 0x090A0B0C,
                                 .selection_words = words,
                                 .extension_index = 0x0D0E0F10};
  const UserRecord user = testsupport::MakeUser(us);
  EXPECT_EQ(user.UserName(), "Joe Blow");
  EXPECT_EQ(user.UserLocation(), "Springfield");
  EXPECT_EQ(user.DataPhone(), "555-0100");
  EXPECT_EQ(user.VoicePhone(), "555-0101");
  EXPECT_EQ(user.LastCallTime(), "12:34");
  EXPECT_EQ(user.LastCallDate(), "01-02-93");
  // Each of the four flag bytes has a different value, so reading them in the wrong order fails.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(user.UserFlags(i), us.flags[static_cast<std::size_t>(i)]);
  EXPECT_EQ(user.SecurityLevel(), 0x0102);
  // The four bytes of each count differ, so a byte lost or misplaced in the 32-bit value shows.
  // The u suffix keeps the comparison between unsigned values.
  EXPECT_EQ(user.CallCount(), 0x01020304u);
  EXPECT_EQ(user.UploadCount(), 0x05060708u);
  EXPECT_EQ(user.DownloadCount(), 0x090A0B0Cu);
  EXPECT_EQ(user.AreaSelectionWord(0), 7);
  EXPECT_EQ(user.AreaSelectionWord(2), 0x0105);
  EXPECT_EQ(user.AreaSelectionWord(199), 200);
  EXPECT_EQ(user.ExtensionIndex(), 0x0D0E0F10u);

  const testsupport::AreaSpec as{.name = "Echoes",
                                 .kind = 2,
                                 .privacy = 1,
                                 .options = 3,
                                 .read_security = 0x0102,
                                 .read_flags = {8, 4, 2, 1},
                                 .private_view_security = 0x0304,
                                 .origin = "The echo origin",
                                 .aka_index = 9};
  const auto area = testsupport::AsRecord<AreaRecord>(testsupport::AreaRecordBytes(as));
  EXPECT_EQ(area.AreaName(), "Echoes");
  EXPECT_EQ(area.AreaKind(), 2);
  EXPECT_EQ(area.AreaPrivacy(), 1);
  EXPECT_EQ(area.AreaOptions(), 3);
  EXPECT_EQ(area.ReadSecurity(), 0x0102);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(area.ReadFlags(i), as.read_flags[static_cast<std::size_t>(i)]);
  EXPECT_EQ(area.PrivateViewSecurity(), 0x0304);
  EXPECT_EQ(area.AreaOrigin(), "The echo origin");
  EXPECT_EQ(area.AkaIndex(), 9);
}

// `read` turns the raw bytes into the right record type and calls one getter. Keeping it as a
// function lets fields of different record types share one table.
struct ClampCase {
  const char* field;
  std::function<std::string(const Bytes&)> read;
  Bytes record;
  std::string expected;  // the room - 1 characters after the length byte
};

// A length byte of 200 in a field of smaller room reads room - 1
// characters: the bytes of the next field are never taken for text.
TEST(RecordCodecTest, OversizedLengthByteReadsAsTheRoomAllows) {
  // 35 characters fill the room of 36 completely, so a clamped read must return exactly this text,
  // with no leftover bytes to blur the result.
  const std::string to(35, 'T');
  testsupport::MessageSpec m;
  m.to = to;
  m.time = "12:34";
  // Offsets 42 and 27 are the length bytes of the to-name and the time. Only they are replaced, so
  // the characters behind them stay right. For the time, 200 is clamped to 6 - 1 = 5 and gives
  // "12:34"; unclamped it would run on into the date at 33.
  m.header_patches = {{42, {200}}, {27, {200}}};
  const Bytes header = testsupport::HeaderBytes(m, 0, 0);
  Bytes to_entry = testsupport::ToEntryBytes(to);
  // The to-name is the first field of this record, so its length byte is byte 0.
  to_entry[0] = 200;
  testsupport::AreaSpec as;
  as.name = std::string(40, 'A');
  // Offset 4 holds the length byte of the area name, and the 40 characters set above fill the
  // name's room.
  as.patches = {{4, {200}}};
  const ClampCase cases[] = {
      {"MsgHeader ToName",
       [](const Bytes& b) { return testsupport::AsRecord<MsgHeader>(b).ToName(); }, header, to},
      {"MsgHeader PostTime",
       [](const Bytes& b) { return testsupport::AsRecord<MsgHeader>(b).PostTime(); }, header,
       "12:34"},
      {"MsgToEntry ToName",
       [](const Bytes& b) { return testsupport::AsRecord<MsgToEntry>(b).ToName(); }, to_entry, to},
      {"AreaRecord AreaName",
       [](const Bytes& b) { return testsupport::AsRecord<AreaRecord>(b).AreaName(); },
       testsupport::AreaRecordBytes(as), as.name},
  };
  for (const ClampCase& c : cases) EXPECT_EQ(c.read(c.record), c.expected) << c.field;
}

// A file bound with one record type cannot be read into another: the index
// file read as headers ends the run before anything is read.
TEST(RecordCodecTest, AHeaderReadFromTheIndexFileEndsTheRun) {
  testsupport::BoardDir d;
  testsupport::BoardSpec spec;
  // The amount matters: 70 entries of 3 bytes can supply the 187 bytes of a header, so the failure
  // must come from the record size and not from reaching the end of the file.
  spec.messages.resize(70);  // 210 bytes: more than one header's worth
  testsupport::WriteBoard(spec, d.dir);
  // Runs in the child process of EXPECT_EXIT, so ending the run there leaves the test program
  // alive. If the open fails, the lambda just returns, which EXPECT_EXIT counts as a failure.
  const auto read_header = [&d] {
    // EXPECT_EXIT matches its pattern against standard error only, so the error message has to be
    // sent there.
    testsupport::OutputToStderr();
    platform::TypedFile index;
    if (OpenBoardFile<MsgIndexEntry>(index, d.dir + "MSGIDX.BBS") != 0) return;
    MsgHeader header;
    ReadHeader(0, header, index);
  };
  EXPECT_EXIT(read_header(), ::testing::ExitedWithCode(platform::kDosRecordSizeMismatch),
              "^Runtime error 204 .*MSGIDX.BBS: read of 187 bytes in records of 3");

  // The counterpart: bound with the matching record type, the header file can be read up to its
  // last record, 69 of 0 to 69.
  platform::TypedFile headers;
  ASSERT_EQ(OpenBoardFile<MsgHeader>(headers, d.dir + "MSGHDR.BBS"), 0);
  MsgHeader header;
  ReadHeader(69, header, headers);
  // All 70 messages are default specs, so the last one carries number 1 as well, not 70.
  EXPECT_EQ(header.MsgNumber(), 1);
}

}  // namespace
}  // namespace board
