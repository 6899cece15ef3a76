#include "import/reply_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/reply_packet.h"

namespace importer {
namespace {

using testsupport::QwkLines;

// Feeds the characters and finishes the text, as the reader does.
std::string Converted(std::string_view qwk, StripOptions options = {}) {
  ReplyText text;
  ChunkFiller filler(text, options);
  filler.Add(qwk);
  FinishText(text);
  return text.Text();
}

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

TEST(ReplyTextTest, EachCharacterRule) {
  struct Case {
    std::string in;
    StripOptions options;
    std::string out;
  };
  const StripOptions both{true, true}, none{false, false};
  const Case cases[] = {
      {"ab\xE3"
       "cd",
       both, "ab\r\ncd"},
      {"\xE3", none, "\r\n"},  // the line end is never stripped
      {std::string("a\x00\x01\x09\x0B\x0C\x0E\x1A\x1C\x1F", 10), both, "a~~~~~~~~~"},
      {std::string("a\x00\x09\x1F", 4), none, std::string("a\x00\x09\x1F", 4)},
      {"\x7F\x80\xE2\xE4\xFF", both, "#####"},
      {"\x7F\x80\xE2\xE4\xFF", none, "\x7F\x80\xE2\xE4\xFF"},
      {"\x1B[1;31mred\r\nx", both, "\x1B[1;31mred\r\nx"},  // ESC, CR and LF always pass
      {"\x81", {true, false}, "\x81"},                     // each option on its own
      // 0x01 starts a network control line: it never passes, not even with
      // low characters kept; the other low characters and ESC do then.
      {"\x01", {false, true}, "~"},
      {QwkLines({"\x01INTL 1:1/1 9:9/9",
                 "\x01"
                 "FLAGS CRA K/S FIL"}),
       none, "~INTL 1:1/1 9:9/9\r\n~FLAGS CRA K/S FIL\r\n"},
      {std::string("\x01MSGID\x00\x07\x1B[1m\x01", 13), none,
       std::string("~MSGID\x00\x07\x1B[1m~", 13)},
      {"\x01PATH: 9/9", both, "~PATH: 9/9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Converted(c.in, c.options), c.out) << c.in;
}

TEST(ReplyTextTest, LineEndOnTheSeventyNinthCharacterSplitsCrFromLf) {
  ReplyText text;
  ChunkFiller filler(text, {});
  filler.Add(Repeat('a', 79) +
             "\xE3"
             "b");
  EXPECT_EQ(text.ChunkCount(), 2);
  EXPECT_EQ(text.Chunk(1), Repeat('a', 79) + "\r");
  EXPECT_EQ(text.Chunk(2), "\nb");
  // On the seventy-eighth both go into the chunk, which is then full.
  ReplyText other;
  ChunkFiller(other, {}).Add(Repeat('a', 78) +
                             "\xE3"
                             "b");
  EXPECT_EQ(other.Chunk(1), Repeat('a', 78) + "\r\n");
  EXPECT_EQ(other.Chunk(2), "b");
}

TEST(ReplyTextTest, BlankRunsAndTrailingBlanks) {
  struct Case {
    std::string in, out;
    int chunks;
  };
  const Case cases[] = {
      {Repeat(' ', 100) + "x", Repeat(' ', 20) + "x", 1},  // the first 80 blanks are dropped
      {"last line" + Repeat(' ', 119), "last line", 1},    // the filler of a block
      {Repeat(' ', 128), "", 1},                           // all blanks: one empty chunk
      {"", "", 1},
      {Repeat('a', 80) + Repeat(' ', 90), Repeat('a', 80), 1},  // a blank chunk dropped
      {"a  \xE3  ", "a  \r\n", 1},  // only the blanks at the very end go
  };
  for (const Case& c : cases) {
    ReplyText text;
    ChunkFiller(text, {}).Add(c.in);
    FinishText(text);
    EXPECT_EQ(text.Text(), c.out) << c.in.size();
    EXPECT_EQ(text.ChunkCount(), c.chunks) << c.in.size();
  }
}

TEST(ReplyTextTest, TheCharacterThatFillsChunkHundredCutsTheText) {
  struct Case {
    std::string in;
    bool cut;
  };
  const Case cases[] = {
      {Repeat('a', 99 * 80 + 79), false},
      {Repeat('a', 100 * 80), true},
      {Repeat('a', 100 * 80 + 500), true},
      // A line end while chunk 100 holds 79 characters has no chunk for its LF.
      {Repeat('a', 99 * 80 + 79) + "\xE3", true},
      {Repeat('a', 99 * 80 + 78) + "\xE3", true},  // CR LF fill chunk 100
      {Repeat('a', 99 * 80 + 77) + "\xE3", false},
  };
  for (const Case& c : cases) {
    ReplyText text;
    ChunkFiller filler(text, {});
    EXPECT_EQ(filler.Add(c.in), !c.cut) << c.in.size();
    EXPECT_EQ(filler.WasCut(), c.cut);
    FinishText(text);
    if (c.cut) {
      EXPECT_EQ(text.ChunkCount(), 99);
      EXPECT_EQ(text.Chunk(99), kTooLongMarker);
      EXPECT_EQ(text.Text(), Repeat('a', 98 * 80) + std::string(kTooLongMarker)) << c.in.size();
      EXPECT_FALSE(filler.Add('b'));  // nothing more goes in
      EXPECT_EQ(text.ChunkCount(), 99);
    } else {
      EXPECT_EQ(text.ChunkCount(), 100);
      EXPECT_EQ(text.Text().substr(0, 99 * 80 + 77), Repeat('a', 99 * 80 + 77));
    }
  }
}

TEST(ReplyTextTest, BlanksNeverCutTheText) {
  // 99 full chunks, then any number of blanks: whole blank chunks are dropped.
  ReplyText text;
  ChunkFiller filler(text, {});
  EXPECT_TRUE(filler.Add(Repeat('a', 99 * 80) + Repeat(' ', 1000)));
  FinishText(text);
  EXPECT_EQ(text.Text(), Repeat('a', 99 * 80));
}

TEST(ReplyTextTest, SetChunkCutsToEighty) {
  ReplyText text;
  text.SetChunk(1, Repeat('x', 90));
  EXPECT_EQ(text.Chunk(1), Repeat('x', 80));
  text.SetChunkCount(101);
  EXPECT_EQ(text.ChunkCount(), 100);
  text.Clear();
  EXPECT_EQ(text.ChunkCount(), 1);
  EXPECT_EQ(text.Text(), "");
}

}  // namespace
}  // namespace importer
