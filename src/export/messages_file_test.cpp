/*
 * Runs the message file writer against a temporary directory and compares the resulting bytes
 * block by block. The fixture serves text records from memory and counts the requests, so the
 * tests can tell how far a text was read as well as what came out. Files are read back after
 * EndMessagesFile, since the writer buffers its output.
 */
#include "export/messages_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qwk/qwk_header_block.h"
#include "support/export_records.h"
#include "support/run_program.h"

namespace exporter {
namespace {

using testsupport::MakeHeader;
using testsupport::MakeTextRecord;
using testsupport::MessageSpec;

class MessagesFileTest : public ::testing::Test {
 protected:
  // The slash is needed because the writer appends the file name to the directory as it stands.
  std::string Dir() const { return dir_.path() + "/"; }
  std::string Written() const { return testsupport::ReadFile(dir_ / "MESSAGES.DAT"); }
  std::string Block(int number) const {  // 1-based
    return Written().substr(static_cast<std::size_t>(number - 1) * 128, 128);
  }

  // Text records served from memory, counting how many were asked for.
  MessagesFile::NextTextRecord Serve(const std::vector<std::string>& texts) {
    served_ = 0;
    // The texts are captured by copy, so a temporary list outlives the call to Serve. A request
    // past the end makes at() throw, which fails the test.
    return [this, texts](board::MsgTextRecord& r) { r = MakeTextRecord(texts.at(served_++)); };
  }

  testsupport::TempDir dir_;
  MessagesFile file_;
  std::size_t served_ = 0;
};

TEST_F(MessagesFileTest, ProducerBlockInBothModes) {
  // The same writer runs twice; the size of 128 in the second round also shows that creating the
  // file again empties it.
  for (bool link_watch : {false, true}) {
    file_.BeginMessagesFile(Dir(), link_watch);
    file_.EndMessagesFile();
    const std::string data = Written();
    ASSERT_EQ(data.size(), 128u);
    const std::string text = ProducerText(link_watch);
    EXPECT_EQ(data, text + std::string(128 - text.size(), ' '));
    EXPECT_EQ(text.find('\xE3'), std::string::npos);
    if (link_watch) {
      EXPECT_EQ(data.rfind("RereVazo <- LinkWatch use only - Produced by DeskMail 3.0 - ", 0), 0u);
    } else {
      EXPECT_EQ(data.rfind("Produced by DeskMail - ", 0), 0u);
      EXPECT_EQ(data.find("RereVazo"), std::string::npos);
    }
    EXPECT_EQ(file_.BlocksWritten(), 0u);
  }
}

// In an extended packet the fields longer than 25 go whole before the text,
// a control character or 0xE3 in them (which would end or break the line) as
// a blank; a field of exactly 25, and the header block, stay as ever. A
// message without text records gets the lines as its whole text.
TEST_F(MessagesFileTest, LongFieldLinesBeforeTheText) {
  file_.BeginMessagesFile(Dir(), false, true);
  MessageSpec m;
  // Exactly 25 characters still fit the header field, so no "From: " line is expected.
  m.from = std::string(25, 'f');
  m.to = "To someone whose name is \xE3 long";
  m.subject = "A subject\x07 that runs past twenty-five";
  m.text_count = 0;
  EXPECT_EQ(file_.WriteMessage(MakeHeader(m), Serve({})), 2u);
  file_.EndMessagesFile();
  // The control character and the blank after it give two blanks in the subject; 0xE3 between two
  // blanks gives three in the addressee.
  const std::string text =
      "Subject: A subject  that runs past twenty-five\xE3To: To someone whose name is   long\xE3";
  EXPECT_EQ(Block(3), text + std::string(128 - text.size(), ' '));
  // The addressee at offset 21 is upper-cased and cut after 25 characters, just before the 0xE3.
  EXPECT_EQ(Block(2).substr(21, 25), "TO SOMEONE WHOSE NAME IS ");
  EXPECT_EQ(file_.BlocksWritten(), 2u);
}

TEST_F(MessagesFileTest, MessageWithoutTextIsOneBlock) {
  file_.BeginMessagesFile(Dir(), false);
  MessageSpec f;
  f.text_count = 0;
  EXPECT_EQ(file_.WriteMessage(MakeHeader(f), Serve({})), 2u);
  EXPECT_EQ(served_, 0u);
  EXPECT_EQ(file_.BlocksWritten(), 1u);
  file_.EndMessagesFile();
  ASSERT_EQ(Written().size(), 2u * 128);
  // The count field is six characters at offset 116, left-justified; 1 stands for the header block
  // alone.
  EXPECT_EQ(Block(2).substr(116, 6), "1     ");
}

TEST_F(MessagesFileTest, BlockNumbersFollowTheBlocksWritten) {
  file_.BeginMessagesFile(Dir(), false);
  MessageSpec first;
  first.number = 10;
  first.text_count = 2;
  // 200 characters over two records: two text blocks, three blocks in all.
  EXPECT_EQ(file_.WriteMessage(MakeHeader(first),
                               Serve({std::string(100, 'a'), std::string(99, 'b') + "\r"})),
            2u);
  EXPECT_EQ(file_.BlocksWritten(), 3u);
  MessageSpec second;
  second.number = 11;
  second.text_count = 1;
  // Three blocks went before, so this header is block 3 + 2 = 5; with its one text block the total
  // becomes 5.
  EXPECT_EQ(file_.WriteMessage(MakeHeader(second), Serve({"Hi\r\n"})), 5u);
  EXPECT_EQ(file_.BlocksWritten(), 5u);
  file_.EndMessagesFile();

  ASSERT_EQ(Written().size(), 6u * 128);
  EXPECT_EQ(Block(2).substr(1, 7), "10     ");
  EXPECT_EQ(Block(2).substr(116, 6), "3     ");
  // The records join without a gap: 100 a's leave room for 28 b's in the first text block, and the
  // other 71 b's and the line end open the second.
  EXPECT_EQ(Block(3), std::string(100, 'a') + std::string(28, 'b'));
  EXPECT_EQ(Block(4), std::string(71, 'b') + "\xE3" + std::string(56, ' '));
  EXPECT_EQ(Block(5).substr(1, 7), "11     ");
  EXPECT_EQ(Block(5).substr(116, 6), "2     ");
  EXPECT_EQ(Block(6), "Hi\xE3" + std::string(125, ' '));
}

TEST_F(MessagesFileTest, TextEndingEarlyReadsNoFurtherRecords) {
  file_.BeginMessagesFile(Dir(), false);
  MessageSpec f;
  f.text_count = 3;
  // The SEEN-BY line after the 0x01 ends the text inside the first record, so the two records that
  // follow must not be asked for.
  file_.WriteMessage(MakeHeader(f), Serve({"Hi\r\x01SEEN-BY: 1/1", "lost\r", "lost\r"}));
  EXPECT_EQ(served_, 1u);
  file_.EndMessagesFile();
  EXPECT_EQ(Block(3), "Hi\xE3" + std::string(125, ' '));
}

TEST_F(MessagesFileTest, OverlongMessageCutAt255Blocks) {
  std::string record;
  for (int i = 0; i < 4; ++i) record += std::string(62, 'x') + "\r";  // 252 converted
  // 140 records of 252 characters make 35280, which would need 276 text blocks, more than the 254
  // that fit beside the header in a count of 255.
  const std::vector<std::string> texts(140, record);
  file_.BeginMessagesFile(Dir(), false);
  MessageSpec f;
  f.text_count = 140;
  EXPECT_EQ(file_.WriteMessage(MakeHeader(f), Serve(texts)), 2u);
  EXPECT_EQ(file_.BlocksWritten(), 255u);
  f.text_count = 0;
  // The next header follows the cut message directly: 255 + 2 = 257. A count that ran on past the
  // cut would show here.
  EXPECT_EQ(file_.WriteMessage(MakeHeader(f), Serve({})), 257u);
  file_.EndMessagesFile();
  ASSERT_EQ(Written().size(), (1u + 255 + 1) * 128);
  EXPECT_EQ(Block(2).substr(116, 6), "255   ");
  EXPECT_EQ(Block(257).substr(116, 6), "1     ");
  EXPECT_EQ(static_cast<unsigned char>(Block(257)[122]), qwk::kQwkActiveMark);
}

TEST_F(MessagesFileTest, TextReadFromTheMessageTextFile) {
  // MSGTXT.BBS of four 256-byte records; the message uses records 2 and 3.
  std::string txt;
  for (const char* s : {"unused 0", "unused 1", "Hello ", "world\r"}) {
    std::string r(256, '\0');
    // Each record is a length byte and then the characters, with zeros up to 256 bytes.
    r[0] = static_cast<char>(std::string(s).size());
    r.replace(1, std::string(s).size(), s);
    txt += r;
  }
  testsupport::WriteFile(dir_ / "MSGTXT.BBS", txt);
  platform::TypedFile msg_txt(Dir() + "MSGTXT.BBS", 256);
  ASSERT_EQ(msg_txt.Open(), 0);

  file_.BeginMessagesFile(Dir(), false);
  MessageSpec f;
  // Records count from 0, so 2 is the third one, "Hello ".
  f.text_start = 2;
  f.text_count = 2;
  EXPECT_EQ(file_.WriteMessage(MakeHeader(f), msg_txt), 2u);
  file_.EndMessagesFile();
  EXPECT_EQ(Block(3), "Hello world\xE3" + std::string(116, ' '));
}

// Unwritten (a check-only run), the messages get the block numbers they
// would get in the file, their text is read as far as ever, and no file is
// made.
TEST_F(MessagesFileTest, UnwrittenGivesTheSameBlocksAndNoFile) {
  MessageSpec m;
  m.text_count = 2;
  const std::vector<std::string> texts = {std::string(200, 'a'), "end\r"};
  // Indexed by the unwritten flag: element 0 holds the numbers of the written run, element 1 those
  // of the unwritten one.
  std::vector<std::uint32_t> blocks[2];
  for (const bool unwritten : {false, true}) {
    // The file of the first pass has to go, or the check for its absence in the second would find
    // it.
    std::filesystem::remove(dir_ / "MESSAGES.DAT");
    if (unwritten) {
      file_.BeginUnwritten(true);
    } else {
      file_.BeginMessagesFile(Dir(), false, true);
    }
    for (int n = 0; n < 2; ++n)
      blocks[unwritten].push_back(file_.WriteMessage(MakeHeader(m), Serve(texts)));
    // Serve starts the count anew for each message, so this is the number of records read for the
    // second message.
    EXPECT_EQ(served_, 2u);
    file_.EndMessagesFile();
    // Both messages are alike, so the distance between their headers is the size of one, and twice
    // that is the total.
    EXPECT_EQ(file_.BlocksWritten(), 2 * (blocks[0][1] - blocks[0][0]));
    EXPECT_EQ(std::filesystem::exists(dir_ / "MESSAGES.DAT"), !unwritten);
  }
  EXPECT_EQ(blocks[1], blocks[0]);
}

}  // namespace
}  // namespace exporter
