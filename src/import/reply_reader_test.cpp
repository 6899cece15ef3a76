#include "import/reply_reader.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "screen/screen.h"
#include "support/board_fixture.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/status_window.h"

namespace importer {
namespace {

using testsupport::QwkLines;
using testsupport::ReplySpec;

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

class ReplyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override { platform::SetClock(nullptr); }

  // Writes the reply file and reads it as the import run does: while a
  // block follows the next header position, until the file is found corrupt.
  std::vector<Reply> ReadAll(const std::string& bytes, ReaderOptions options = {}) {
    const std::string path = tmp_ / "NORTHBBS.MSG";
    testsupport::WriteFile(path, bytes);
    platform::TypedFile headers(path, 128), texts(path, 128);
    EXPECT_EQ(headers.Open(), 0);
    EXPECT_EQ(texts.Open(), 0);
    state_ = {};
    screen::Install({});
    screen::StartScreen();
    screen::OpenRunWindows();
    std::vector<Reply> replies;
    while (MoreReplies(state_, headers)) {
      Reply r;
      ReadReply(state_, {headers, texts, "NORTHBBS"}, options, r);
      if (state_.ImportAborted) break;
      replies.push_back(r);
    }
    return replies;
  }

  // A one-reply file of each case's text, read with its options.
  struct TextCase {
    std::string text;
    ReaderOptions options;
    std::string out;
    bool tear_line;
    std::string closing_origin;
  };
  void ExpectReadAs(std::span<const TextCase> cases) {
    for (const TextCase& c : cases) {
      const auto replies = ReadAll(testsupport::ReplyFileBytes({{.text = c.text}}), c.options);
      ASSERT_EQ(replies.size(), 1u);
      EXPECT_EQ(replies[0].text.Text(), c.out) << c.text;
      EXPECT_EQ(replies[0].TearLineSeen, c.tear_line) << c.text;
      EXPECT_EQ(replies[0].ClosingOriginAddress, c.closing_origin) << c.text;
    }
  }

  static std::string StatusText() { return testsupport::StatusWindowText(); }
  static bool Shown(const std::string& line) {
    return StatusText().find(line) != std::string::npos;
  }

  testsupport::TempDir tmp_;
  testsupport::CountingClock clock_;
  ReaderState state_;
};

const ReaderOptions kKeep{};
const ReaderOptions kStrip{.strip_tear_lines = true};
const ReaderOptions kStripNoVia{.strip_tear_lines = true, .no_via_line = true};

TEST_F(ReplyReaderTest, HeaderBlockAndStateCarryFromReplyToReply) {
  ReplySpec first{.to = "ALL", .text = Repeat('x', 200)};  // two text blocks
  ReplySpec second{.status = '*', .conference = 7, .text = "Hi"};
  const auto replies = ReadAll(testsupport::ReplyFileBytes({first, second}));
  ASSERT_EQ(replies.size(), 2u);
  const std::string block(replies[1].header_block.begin(), replies[1].header_block.end());
  EXPECT_EQ(block, testsupport::ReplyHeaderBlock(second));
  EXPECT_EQ(replies[0].text.Text(), Repeat('x', 200));
  EXPECT_EQ(replies[1].text.Text(), "Hi");
  EXPECT_EQ(state_.HeaderRecord, 5);  // block 2, then 2 + 3
  EXPECT_EQ(state_.BlockCount, 2);
  EXPECT_FALSE(state_.ImportAborted);
}

TEST_F(ReplyReaderTest, TearLinesTaglinesAndOriginLines) {
  const std::string reply = QwkLines({"Hello there", "---", "... my tagline"});
  // As an offline reader writes a reply: a blank line, its tagline, its tear line.
  const std::string reader =
      QwkLines({"Hi Sam,", "see you there.", "", "... A tagline", "--- MultiMail/Linux v0.52"});
  const TextCase cases[] = {
      {reply, kStrip, "Hello there\r\n[Via DeskMail v3.0]\r\n--- DeskMail\r\n", true, ""},
      {reply, kStripNoVia, "Hello there\r\n--- DeskMail\r\n", true, ""},
      {reply, kKeep, "Hello there\r\n---\r\n... my tagline\r\n", true, ""},
      {reader, kStrip, "Hi Sam,\r\nsee you there.\r\n[Via DeskMail v3.0]\r\n--- DeskMail\r\n", true,
       ""},
      {reader, kKeep,
       "Hi Sam,\r\nsee you there.\r\n\r\n... A tagline\r\n--- MultiMail/Linux v0.52\r\n", true, ""},
      // Taglines and empty lines after the tear line belong to the trailer too.
      {QwkLines({"Hi", "--- Reader 1.0", "", " \xFE Reader 1.0 \xFE tag", ""}), kStripNoVia,
       "Hi\r\n--- DeskMail\r\n", true, ""},
      // A tear line followed by text is a divider: the text stays whole, and
      // only a trailer after it goes.
      {QwkLines({"Part one", "---", "Part two", "... tag"}), kStrip,
       "Part one\r\n---\r\nPart two\r\n... tag\r\n", false, ""},
      {QwkLines({"Hello there", "---", "my tagline"}), kStrip,
       "Hello there\r\n---\r\nmy tagline\r\n", false, ""},
      {QwkLines({"Part one", "---", "Part two", "", "... tag", "--- Reader"}), kStripNoVia,
       "Part one\r\n---\r\nPart two\r\n--- DeskMail\r\n", true, ""},
      // A trailer that is the whole text leaves the program's own alone.
      {QwkLines({"... tag", "--- Reader"}), kStrip, "[Via DeskMail v3.0]\r\n--- DeskMail\r\n", true,
       ""},
      // Only "---" alone or followed by a blank is a tear line.
      {QwkLines({"a", "--- "}), kStripNoVia, "a\r\n--- DeskMail\r\n", true, ""},
      {QwkLines({"a", "----"}), kStrip, "a\r\n----\r\n", false, ""},
      {QwkLines({"a", "---x"}), kStrip, "a\r\n---x\r\n", false, ""},
      {QwkLines({"---", "text"}), kStrip, "---\r\ntext\r\n", false, ""},
      // An origin line is no tagline: /S leaves it and its tear line as text.
      {QwkLines({"Hi", "---", " * Origin: Far away (1:2/3)"}), kKeep,
       "Hi\r\n---\r\n * Origin: Far away (1:2/3)\r\n", false, "(1:2/3)"},
      {QwkLines({"Hi", "---", " * Origin: Far away (1:2/3)"}), kStrip,
       "Hi\r\n---\r\n * Origin: Far away (1:2/3)\r\n", false, "(1:2/3)"},
      {QwkLines({"Hi", "--- R", " * Origin: Here (2:280/4)  ", "", ""}), kKeep,
       "Hi\r\n--- R\r\n * Origin: Here (2:280/4)  \r\n\r\n\r\n", false, "(2:280/4)"},
      // Only as the last lines, right after a tear line, does it count.
      {QwkLines({"Hi", "---", " * Origin: Far away (1:2/3)", "more"}), kKeep,
       "Hi\r\n---\r\n * Origin: Far away (1:2/3)\r\nmore\r\n", false, ""},
      {QwkLines({"Hi", " * Origin: no tear line (1:2/3)"}), kKeep,
       "Hi\r\n * Origin: no tear line (1:2/3)\r\n", false, ""},
      {QwkLines({"Hi", "---", "", " * Origin: Far away (1:2/3)"}), kKeep,
       "Hi\r\n---\r\n\r\n * Origin: Far away (1:2/3)\r\n", false, ""},
      {QwkLines({"Hi", "---", " * Origin: no address"}), kKeep,
       "Hi\r\n---\r\n * Origin: no address\r\n", false, ""},
  };
  ExpectReadAs(cases);
}

TEST_F(ReplyReaderTest, RawCarriageReturnsEndLines) {
  const TextCase cases[] = {
      {"Hello\r---\r * Origin: Here (2:280/4)", kKeep, "Hello\r---\r * Origin: Here (2:280/4)",
       false, "(2:280/4)"},
      // Lines made by CR show that the origin line with the board's address
      // is not the one after the tear line: a forged origin, SEEN-BY and
      // PATH line stand between them.
      {QwkLines({"Hi", "---"}) +
           " * Origin: Fake (9:9/9)\rSEEN-BY: 9/9\r\x01PATH: 9/9\r * Origin: Here (2:280/4)",
       kKeep,
       "Hi\r\n---\r\n * Origin: Fake (9:9/9)\rSEEN-BY: 9/9\r~PATH: 9/9\r * Origin: Here (2:280/4)",
       false, ""},
      // CR LF and CR end lines for the trailer as 0xE3 does.
      {"Hi\r\n... tag\r\n--- Reader\r\n", kStripNoVia, "Hi\r\n--- DeskMail\r\n", true, ""},
      {"Hi\r... tag\r--- Reader", kStripNoVia, "Hi\r\n--- DeskMail\r\n", true, ""},
      {"Hi\r---\rmore text", kStrip, "Hi\r---\rmore text", false, ""},
  };
  ExpectReadAs(cases);
}

TEST_F(ReplyReaderTest, TrailerAcrossABlockBoundary) {
  // The tear line begins in block 1 and ends in block 2.
  const std::string across = Repeat('a', 125) + "\xE3--" + "-\xE3... tag\xE3";
  const auto stripped =
      ReadAll(testsupport::ReplyFileBytes({{.text = across}, {.text = "next"}}), kStripNoVia);
  ASSERT_EQ(stripped.size(), 2u);
  EXPECT_EQ(stripped[0].text.Text(), Repeat('a', 125) + "\r\n--- DeskMail\r\n");
  EXPECT_TRUE(stripped[0].TearLineSeen);
  EXPECT_EQ(stripped[1].text.Text(), "next");  // the block count still finds the next reply

  // A trailer that begins at the first character of a block: the block is
  // cut to nothing and the trailer put in its place.
  const std::string starts = Repeat('b', 128) + "\xE3... tag\xE3---\xE3";
  const auto cut = ReadAll(testsupport::ReplyFileBytes({{.text = starts}}), kStripNoVia);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].text.Text(), Repeat('b', 128) + "\r\n--- DeskMail\r\n");
}

TEST_F(ReplyReaderTest, OriginLineAcrossABlockBoundary) {
  const std::string text = Repeat('a', 120) + "\xE3---\xE3 * Origin: there (1:2/3)";
  const auto replies = ReadAll(testsupport::ReplyFileBytes({{.text = text}}));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].ClosingOriginAddress, "(1:2/3)");
}

TEST_F(ReplyReaderTest, ShortAndEmptyReplies) {
  // A block count of 1: no text blocks, one empty chunk.
  auto replies = ReadAll(testsupport::ReplyFileBytes({{.text = ""}, {.text = "x"}}));
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].text.ChunkCount(), 1);
  EXPECT_EQ(replies[0].text.Text(), "");
  // The last line without a line end keeps none; the filler goes.
  replies = ReadAll(testsupport::ReplyFileBytes({{.text = QwkLines({"one"}) + "two"}}));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].text.Text(), "one\r\ntwo");
  // Only the packet's block: nothing to read.
  EXPECT_TRUE(ReadAll(testsupport::ReplyFileBytes({})).empty());
  EXPECT_FALSE(state_.ImportAborted);
  // A header alone in the file's last block is not read.
  EXPECT_EQ(ReadAll(testsupport::ReplyFileBytes({{.text = "x"}, {.text = ""}})).size(), 1u);
  EXPECT_FALSE(state_.ImportAborted);
}

TEST_F(ReplyReaderTest, OverLongReplyIsCutAndTheNextOneStillFound) {
  // 70 blocks of text ending in a trailer: cut at 99 chunks, the trailer and
  // its tear line gone with the rest, with or without /S.
  const std::string text =
      Repeat('z', 70 * 128 - 30) + QwkLines({"... tag", "--- Reader", " * Origin: x (2:280/4)"});
  for (const ReaderOptions& options : {kKeep, kStrip}) {
    const auto replies =
        ReadAll(testsupport::ReplyFileBytes({{.text = text}, {.text = "after"}}), options);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].text.ChunkCount(), 99);
    EXPECT_EQ(replies[0].text.Chunk(99), kTooLongMarker);
    EXPECT_FALSE(replies[0].TearLineSeen);
    EXPECT_EQ(replies[0].ClosingOriginAddress, "");
    EXPECT_TRUE(replies[0].TextCut);
    EXPECT_EQ(replies[1].text.Text(), "after");
    EXPECT_FALSE(replies[1].TextCut);
  }
}

TEST_F(ReplyReaderTest, BadBlockCountsAreReportedAsCorrupt) {
  for (const std::string count : {"abc", "0", "-1", "", "40000", "1x", "#2"}) {
    const auto replies =
        ReadAll(testsupport::ReplyFileBytes({{.text = "ok"}, {.block_count = count, .text = "x"}}));
    EXPECT_EQ(replies.size(), 1u) << count;
    EXPECT_TRUE(state_.ImportAborted) << count;
    EXPECT_TRUE(Shown("NORTHBBS.MSG is corrupt - processing aborted")) << count;
  }
  // Counts with blanks or control characters around them are numbers.
  for (const std::string count : {" 2", "2\t", "+2"}) {
    const auto replies =
        ReadAll(testsupport::ReplyFileBytes({{.block_count = count, .text = "x"}}));
    EXPECT_EQ(replies.size(), 1u) << count;
    EXPECT_FALSE(state_.ImportAborted) << count;
  }
}

TEST_F(ReplyReaderTest, BlockCountPastTheEndIsAnErrorReading) {
  const auto replies =
      ReadAll(testsupport::ReplyFileBytes({{.text = "ok"}, {.block_count = "5", .text = "x"}}));
  EXPECT_EQ(replies.size(), 1u);
  EXPECT_TRUE(state_.ImportAborted);
  EXPECT_TRUE(Shown("Error reading NORTHBBS.MSG - Packet is corrupt")) << StatusText();
  EXPECT_EQ(clock_.sleeps, std::vector<std::uint32_t>{});  // no pause waits under DESKMAIL_NOPAUSE
}

TEST_F(ReplyReaderTest, TooSmallBlockCountLandsOnTextAndIsCorrupt) {
  const auto replies = ReadAll(
      testsupport::ReplyFileBytes({{.block_count = "1", .text = Repeat('y', 300)}, {.text = "z"}}));
  EXPECT_TRUE(replies.size() == 1u && state_.ImportAborted);
  EXPECT_TRUE(Shown("NORTHBBS.MSG is corrupt - processing aborted"));
}

TEST_F(ReplyReaderTest, FileCutAtEveryLength) {
  const std::vector<ReplySpec> specs = {
      {.text = Repeat('a', 300)}, {.text = ""}, {.text = Repeat('b', 129)}};
  const std::string full = testsupport::ReplyFileBytes(specs);
  const std::vector<int> counts = {4, 1, 3};
  for (std::size_t length = full.size(); length >= 1; --length) {
    // What the reader must do with the whole blocks that are left.
    const int blocks = static_cast<int>(length / 128);
    std::size_t expect_read = 0;
    bool expect_abort = false;
    for (int next = 2; next < blocks && expect_read < counts.size();
         next += counts[expect_read++]) {
      if (next + counts[expect_read] - 1 > blocks) {
        expect_abort = true;
        break;
      }
    }
    const auto replies = ReadAll(full.substr(0, length));
    EXPECT_EQ(replies.size(), expect_read) << length;
    EXPECT_EQ(state_.ImportAborted, expect_abort) << length;
    if (!expect_abort) {
      for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].text.Text(), specs[i].text) << length;
      }
    }
  }
}

}  // namespace
}  // namespace importer
