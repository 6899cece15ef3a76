/*
 * Posts messages into small message bases on disk and compares the resulting files byte by byte
 * with the record layout. The fixture writes a base from a spec and opens a session on it;
 * AppendMessage then takes a composed header and a text. The header is an output as well as an
 * input, since TextStart and TextCount are read back from it after the call. The limits of a full
 * base are tested twice: as plain arithmetic, and through the exit code of a child process.
 */
#include "board/msgbase_append.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/msgbase_reader.h"
#include "boardwriter/board_writer.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::BoardSpec;
using testsupport::Bytes;
using testsupport::MessageSpec;

using MsgBaseAppendTest = testsupport::BoardTest;

// Sets only what the poster chooses. AppendMessage fills in the number, TextStart and TextCount,
// so a test has to pass a named header it can change.
MsgHeader Composed(int area, std::string_view to = "Joe Blow") {
  MsgHeader h;
  h.SetAreaNumber(static_cast<std::uint8_t>(area));
  h.SetMsgAttributes(kAttrLocal);
  h.SetToName(to);
  h.SetFromName("Sam Sysop");
  h.SetSubject("Re: Hello");
  return h;
}

TEST_F(MsgBaseAppendTest, ThreeHundredCharactersIntoAnEmptyBase) {
  WriteAndOpen(BoardSpec{});
  // Byte 0 of a 256-byte text record is its length, so a record takes 255 characters: 300 split
  // into 255 and 45, which gives two records and 512 bytes.
  const std::string text(300, 'a');
  MsgHeader header = Composed(3);
  const AppendedMessage appended = AppendMessage(session, header, text);
  EXPECT_EQ(appended.msg_number, 1);
  EXPECT_EQ(appended.header_record, 0u);
  EXPECT_EQ(header.TextStart(), 0);
  EXPECT_EQ(header.TextCount(), 2);

  const Bytes txt = File("MSGTXT.BBS");
  ASSERT_EQ(txt.size(), 512u);
  EXPECT_EQ(txt[0], 255);
  EXPECT_EQ(txt[256], 45);
  EXPECT_EQ(std::string(txt.begin() + 257, txt.begin() + 257 + 45), std::string(45, 'a'));

  const Bytes hdr = File("MSGHDR.BBS");
  ASSERT_EQ(hdr.size(), 187u);
  EXPECT_EQ(hdr[0] | hdr[1] << 8, 1);    // MsgNumber
  EXPECT_EQ(hdr[8] | hdr[9] << 8, 0);    // TextStart
  EXPECT_EQ(hdr[10] | hdr[11] << 8, 2);  // TextCount
  EXPECT_EQ(hdr[26], 3);                 // AreaNumber
  // The number 1 comes low byte first, then the area.
  EXPECT_EQ(File("MSGIDX.BBS"), (Bytes{1, 0, 3}));
  const Bytes to = File("MSGTOIDX.BBS");
  ASSERT_EQ(to.size(), 36u);
  EXPECT_EQ(std::string(to.begin() + 1, to.begin() + 1 + to[0]), "Joe Blow");
}

// Another program puts new base files in place (writes them, renames them
// over) between two postings: the second must land in the files now named.
TEST_F(MsgBaseAppendTest, EachPostingOpensTheFilesAfresh) {
  WriteAndOpen(BoardSpec{});
  MsgHeader first = Composed(1);
  AppendMessage(session, first, "a");
  namespace fs = std::filesystem;
  // Renaming a copy over the name leaves a handle kept from the first posting on the replaced
  // file. A second append through it would leave the file now named with a single record.
  for (const char* f : {"MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS"}) {
    fs::copy_file(dir + f, dir + f + ".new");
    fs::rename(dir + f + ".new", dir + f);
  }
  MsgHeader second = Composed(1);
  AppendMessage(session, second, "b");
  EXPECT_EQ(File("MSGHDR.BBS").size(), 2u * 187);
  EXPECT_EQ(File("MSGTXT.BBS").size(), 2u * 256);
  EXPECT_EQ(File("MSGIDX.BBS").size(), 2u * 3);
  EXPECT_EQ(File("MSGTOIDX.BBS").size(), 2u * 36);
}

TEST_F(MsgBaseAppendTest, PostingIntoArea3ChangesOnlyItsCounters) {
  BoardSpec spec;
  spec.messages = {MessageSpec{}};
  spec.info.low = 7;
  spec.info.high = 0x01FF;  // the next number carries into the high byte
  spec.info.active = 12;
  // The neighbours of area 3 have both bytes set, so a count written one word too early or too
  // late shows up in the byte comparison.
  spec.info.area_counts = {{1, 5}, {2, 0x0101}, {3, 9}, {4, 0xFFFF}, {200, 4}};
  WriteAndOpen(spec);
  const Bytes before = File("MSGINFO.BBS");
  MsgHeader header = Composed(3);
  EXPECT_EQ(AppendMessage(session, header, "Hi\r").msg_number, 0x0200);
  const Bytes after = File("MSGINFO.BBS");
  ASSERT_EQ(after.size(), 406u);
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Bytes 2 to 5 are the high number and the active count. The count of area 3 is at 4 + 2 * 3 =
    // 10.
    const bool counter = (i >= 2 && i <= 5) || i == 10 || i == 11;
    if (!counter) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(after[2] | after[3] << 8, 0x0200);
  EXPECT_EQ(after[4] | after[5] << 8, 13);
  EXPECT_EQ(after[10] | after[11] << 8, 10);
}

TEST_F(MsgBaseAppendTest, RecordsAreFilledTo255BeforeTheNext) {
  BoardSpec spec;
  spec.messages = {MessageSpec{}};
  spec.messages[0].text = std::string(10, 'z');  // one record already in MSGTXT.BBS
  WriteAndOpen(spec);
  struct Case {
    std::size_t length;
    std::uint16_t records;
  };
  std::uint16_t start = 1;
  // An empty text still takes one record, 255 characters just fill one, and 510 = 2 * 255 just
  // fill two. With record 0 in use, the messages start at records 1, 2, 3, 5 and 7.
  for (const Case& c : {Case{0, 1}, Case{255, 1}, Case{256, 2}, Case{510, 2}, Case{511, 3}}) {
    std::string text;
    // The letters repeat every 26 while a record holds 255, so the second record begins with V
    // rather than A, and swapped records would not read back as the same text.
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
    MsgHeader header = Composed(1);
    AppendMessage(session, header, text);
    EXPECT_EQ(header.TextStart(), start) << c.length;
    EXPECT_EQ(header.TextCount(), c.records) << c.length;
    EXPECT_EQ(ReadMessageText(header, session.msg_txt), text);
    start = static_cast<std::uint16_t>(start + c.records);
  }
}

TEST_F(MsgBaseAppendTest, NumbersFollowOnAndTheHookSeesThemFirst) {
  BoardSpec spec;
  spec.messages = {MessageSpec{}, MessageSpec{}};
  spec.messages[1].number = 2;
  spec.messages[1].text = "abc";
  WriteAndOpen(spec);
  std::vector<std::uint16_t> hooked;
  // The hook runs when the header already has its number and TextStart but the text file has not
  // grown, so the file's size in records still equals TextStart.
  auto hook = [&](const MsgHeader& h) {
    hooked.push_back(h.MsgNumber());
    EXPECT_EQ(session.msg_txt.SizeInRecords(), h.TextStart());  // no text written yet
  };
  MsgHeader a = Composed(1);
  MsgHeader b = Composed(2, std::string(40, 'N'));
  // Records count from 0: with two headers in place the next is record 2, though its message
  // number is 3.
  EXPECT_EQ(AppendMessage(session, a, "one", hook).header_record, 2u);
  EXPECT_EQ(AppendMessage(session, b, "two", hook).header_record, 3u);
  EXPECT_EQ(hooked, (std::vector<std::uint16_t>{3, 4}));
  EXPECT_EQ(a.TextStart(), 1);
  EXPECT_EQ(b.TextStart(), 2);
  const Bytes idx = File("MSGIDX.BBS");
  ASSERT_EQ(idx.size(), 12u);
  // The fourth 3-byte entry starts at byte 9 and holds number 4 and area 2.
  EXPECT_EQ((Bytes{idx[9], idx[10], idx[11]}), (Bytes{4, 0, 2}));
  const Bytes to = File("MSGTOIDX.BBS");
  ASSERT_EQ(to.size(), 4u * 36);
  EXPECT_EQ(to[3 * 36], 35);  // ToName cut to 35
}

TEST_F(MsgBaseAppendTest, PendingEntryIsTheHeadersRecordNumber) {
  BoardSpec spec;
  spec.messages.resize(4);
  WriteAndOpen(spec);
  MsgHeader header = Composed(5);
  const AppendedMessage appended = AppendMessage(session, header, "x");
  ASSERT_FALSE(std::filesystem::exists(dir + "ECHOMAIL.BBS"));
  AppendPending(session, PendingList::kEchomail, appended.header_record);
  // Worked out from the file size, not from the returned value: five headers make the last one
  // record 4.
  const std::size_t headers = File("MSGHDR.BBS").size() / 187;
  EXPECT_EQ(File("ECHOMAIL.BBS"), (Bytes{static_cast<std::uint8_t>(headers - 1), 0}));

  testsupport::WriteFileBytes(dir + "NETMAIL.BBS", Bytes{9, 1});
  // The two bytes already in the list stay, and 0x0304 follows them low byte first.
  AppendPending(session, PendingList::kNetmail, 0x0304);
  EXPECT_EQ(File("NETMAIL.BBS"), (Bytes{9, 1, 4, 3}));
}

TEST_F(MsgBaseAppendTest, AFullBaseIsNotWritten) {
  WriteAndOpen(BoardSpec{});
  // Makes the file 65536 records long without posting them. The next header would be record 65536,
  // which does not fit the word of a pending entry.
  std::filesystem::resize_file(dir + "MSGHDR.BBS", 65536u * 187);
  const Bytes info = File("MSGINFO.BBS");
  MsgHeader header = Composed(1);
  // The statement runs in a child process and the pattern is matched against its stderr, so the
  // redirection has to come first.
  EXPECT_EXIT((testsupport::OutputToStderr(), AppendMessage(session, header, "x")),
              ::testing::ExitedWithCode(101), "^Runtime error 101 .*MSGHDR.BBS");
  // Parent and child share the files on disk, so anything the child wrote before it ended would
  // show here.
  EXPECT_EQ(File("MSGINFO.BBS"), info);
  EXPECT_TRUE(File("MSGTXT.BBS").empty());
  EXPECT_TRUE(File("MSGIDX.BBS").empty());
}

TEST(BaseRoomTest, NumbersTo32767AndRecordsTo65535) {
  struct Case {
    BaseFill fill;
    BaseNeed need;
    bool holds;
  };
  // Numbers may reach 32767: 32766 has room for one message but not two. Records may reach a count
  // of 65536, the last being number 65535, so 65535 in use leave room for exactly one.
  const Case cases[] = {
      {{.high_msg_number = 32766}, {.messages = 1, .text_records = 1}, true},
      {{.high_msg_number = 32766}, {.messages = 2, .text_records = 2}, false},
      {{.high_msg_number = 32767}, {.messages = 1, .text_records = 1}, false},
      {{.high_msg_number = 65535}, {.messages = 1, .text_records = 1}, false},
      {{.high_msg_number = 40000}, {}, true},  // nothing to post
      {{.text_records = 65535}, {.messages = 1, .text_records = 1}, true},
      {{.text_records = 65535}, {.messages = 1, .text_records = 2}, false},
      {{.text_records = 70000}, {.messages = 1, .text_records = 1}, false},
      {{.header_records = 65535}, {.messages = 1, .text_records = 1}, true},
      {{.header_records = 65536}, {.messages = 1, .text_records = 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseHolds(c.fill, c.need), c.holds)
        << c.fill.high_msg_number << " " << c.fill.text_records << " " << c.fill.header_records
        << " / " << c.need.messages << " " << c.need.text_records;
  }
  EXPECT_EQ(TextRecordCount(""), 1u);
  EXPECT_EQ(TextRecordCount(std::string(255, 'a')), 1u);
  EXPECT_EQ(TextRecordCount(std::string(256, 'a')), 2u);
}

TEST_F(MsgBaseAppendTest, NoNumberAbove32767) {
  BoardSpec spec;
  // The base is empty and only the counter is at its limit, so the error names MSGINFO.BBS and not
  // the header file.
  spec.info.high = 32767;
  WriteAndOpen(spec);
  EXPECT_EQ(ReadBaseFill(session).high_msg_number, 32767);
  MsgHeader header = Composed(1);
  EXPECT_EXIT((testsupport::OutputToStderr(), AppendMessage(session, header, "x")),
              ::testing::ExitedWithCode(101), "^Runtime error 101 .*MSGINFO.BBS");
  EXPECT_EQ(File("MSGHDR.BBS"), Bytes{});
}

}  // namespace
}  // namespace board
