/*
 * Writes message bases from specs and reads them back through the index scan, the header lookup by
 * record and the text reader. The specs reach the edges of the format: numbers past the signed
 * range, texts longer than one read, a base of 65536 messages. Files cut short or headers that
 * claim too much must end the run with error 100, which is checked in a child process.
 */
#include "board/msgbase_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "boardwriter/board_writer.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::BoardSpec;
using testsupport::MessageSpec;

using MsgBaseReaderTest = testsupport::BoardTest;

MessageSpec Message(int area, int number, std::string text = "") {
  MessageSpec m;
  m.area = area;
  m.number = number;
  m.text = std::move(text);
  return m;
}

TEST_F(MsgBaseReaderTest, ScanReadsEntriesInOrderWithSignedNumbers) {
  BoardSpec spec;
  // The index reads its word as signed and the header as unsigned: -1 comes back as -1 from one
  // and 0xFFFF from the other, and 0x8000 as -32768 from the index.
  spec.messages = {Message(1, 5), Message(2, -1), Message(0, 0x8000), Message(201, 7)};
  spec.messages[3].index_number = 9;  // the index may disagree with its header
  WriteAndOpen(spec);
  struct Seen {
    int number;
    int area;
    int header_number;
  };
  std::vector<Seen> seen;
  IndexScan scan(session.msg_idx);
  MsgIndexEntry entry;
  std::uint32_t expected_record = 0;
  while (scan.Next(entry)) {
    EXPECT_EQ(scan.HeaderRecord(), expected_record++);
    MsgHeader header;
    ReadHeader(scan.HeaderRecord(), header, session.msg_hdr);
    seen.push_back({entry.MsgNumber(), entry.AreaNumber(), header.MsgNumber()});
  }
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].number, 5);
  EXPECT_EQ(seen[1].number, -1);
  EXPECT_EQ(seen[1].header_number, 0xFFFF);
  EXPECT_EQ(seen[2].number, -32768);
  EXPECT_EQ(seen[2].area, 0);
  EXPECT_EQ(seen[3].number, 9);
  EXPECT_EQ(seen[3].area, 201);
  EXPECT_EQ(seen[3].header_number, 7);
}

TEST_F(MsgBaseReaderTest, TextRecordsComeAsStored) {
  // Longer than a record, so the cut at 255 characters falls inside the line: records are split by
  // length, not at line ends.
  const std::string long_line(300, 'x');
  const std::string text = testsupport::BoardText({"\x01MSGID: 1:2/3 abc", long_line, "Bye"});
  BoardSpec spec;
  // The first text takes record 0, so the second starts at 1. The third has no text and a
  // TextCount of 0.
  spec.messages = {Message(1, 1, "first"), Message(1, 2, text), Message(1, 3)};
  WriteAndOpen(spec);
  MsgHeader header;
  ReadHeader(1, header, session.msg_hdr);
  EXPECT_EQ(header.TextStart(), 1);
  EXPECT_EQ(header.TextCount(), 2);
  MessageTextReader reader(header, session.msg_txt);
  std::string_view record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record, text.substr(0, 255));
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record, text.substr(255));
  EXPECT_FALSE(reader.Next(record));
  EXPECT_EQ(ReadMessageText(header, session.msg_txt), text);

  ReadHeader(2, header, session.msg_hdr);
  EXPECT_EQ(header.TextCount(), 0);
  EXPECT_EQ(ReadMessageText(header, session.msg_txt), "");
}

TEST_F(MsgBaseReaderTest, LongTextIsReadInPieces) {
  std::string text;
  // At least 700 full records, which take three reads of at most 256 records. The rising numbers
  // make a skipped or repeated piece change the text.
  for (int i = 0; text.size() < 700 * 255; ++i) text += std::to_string(i) + "\r";
  BoardSpec spec;
  spec.messages = {Message(1, 1, text)};
  WriteAndOpen(spec);
  MsgHeader header;
  ReadHeader(0, header, session.msg_hdr);
  ASSERT_EQ(header.TextCount(), 700 + (text.size() % 255 != 0 ? 1 : 0));
  EXPECT_EQ(ReadMessageText(header, session.msg_txt), text);
}

TEST_F(MsgBaseReaderTest, ScanOfAFullBase) {
  testsupport::MessageBaseWriter base(dir);
  // Areas run from 1 to 200 and repeat, so the last message, with i = 65535, is in area 1 + 135 =
  // 136.
  for (int i = 0; i < 65536; ++i) base.Add(Message(1 + i % 200, i + 1));
  base.Finish();
  testsupport::OpenTestBoard(session, dir);
  IndexScan scan(session.msg_idx);
  MsgIndexEntry entry;
  int count = 0;
  int last = 0;
  while (scan.Next(entry)) {
    ++count;
    last = entry.MsgNumber();
  }
  EXPECT_EQ(count, 65536);
  EXPECT_EQ(last, 0);  // 65536 stored in a word
  MsgHeader header;
  // The Next that returned false read nothing, so the position is still the end of the index and
  // HeaderRecord still gives 65535.
  ReadHeader(scan.HeaderRecord(), header, session.msg_hdr);
  EXPECT_EQ(header.AreaNumber(), 1 + 65535 % 200);
}

TEST_F(MsgBaseReaderTest, TruncatedHeaderFileIsRunTimeError100) {
  BoardSpec spec;
  spec.messages = {Message(1, 1), Message(1, 2)};
  WriteAndOpen(spec);
  // Leaves record 0 whole and 100 of the 187 bytes of record 1. Reading record 0 must still work.
  std::filesystem::resize_file(dir + "MSGHDR.BBS", 187 + 100);
  MsgHeader header;
  ReadHeader(0, header, session.msg_hdr);
  EXPECT_EXIT((testsupport::OutputToStderr(), ReadHeader(1, header, session.msg_hdr)),
              ::testing::ExitedWithCode(100), "^Runtime error 100 .*MSGHDR.BBS");
}

TEST_F(MsgBaseReaderTest, TextCountPastTheEndIsRunTimeError100) {
  BoardSpec spec;
  spec.messages = {Message(1, 1, "short")};
  // The header claims three records where the text fills only one.
  spec.messages[0].text_count = 3;
  WriteAndOpen(spec);
  MsgHeader header;
  ReadHeader(0, header, session.msg_hdr);
  EXPECT_EXIT((testsupport::OutputToStderr(), ReadMessageText(header, session.msg_txt)),
              ::testing::ExitedWithCode(100), "^Runtime error 100 .*MSGTXT.BBS");
}

}  // namespace
}  // namespace board
