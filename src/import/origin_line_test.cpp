#include "import/origin_line.h"

#include <gtest/gtest.h>

#include <string>

namespace importer {
namespace {

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

TEST(OriginLineTest, Address) {
  struct Case {
    board::BoardConfig::NetAddress address;
    std::string text;
  };
  const Case cases[] = {
      {{2, 280, 4, 0}, "(2:280/4)"},
      {{2, 280, 4, 7}, "(2:280/4.7)"},
      {{0, 0, 0, 0}, "(0:0/0)"},
      {{65535, 65535, 65535, 65535}, "(65535:65535/65535.6"},  // cut to 20
  };
  for (const Case& c : cases) EXPECT_EQ(OriginAddress(c.address), c.text);
}

// A text of the given chunks, as the reader leaves it.
ReplyText TextOf(std::initializer_list<std::string> chunks) {
  ReplyText text;
  int n = 0;
  for (const std::string& c : chunks) text.SetChunk(++n, c);
  text.SetChunkCount(n);
  return text;
}

TEST(OriginLineTest, LineAfterTheText) {
  struct Case {
    OriginLine line;
    std::string text_after;
  };
  const OriginLine base{.origin_text = "North BBS", .address = "(2:280/4)", .wanted = true};
  OriginLine torn = base;
  torn.tear_line_seen = true;
  // The reply's last lines a tear line and an origin line: with the board's
  // own address nothing is added; with another the board's lines follow.
  OriginLine own = base;
  own.closing_origin_address = "(2:280/4)";
  OriginLine foreign = base;
  foreign.closing_origin_address = "(9:9/9)";
  OriginLine own_point = base;
  own_point.closing_origin_address = "(2:280/4.1)";
  OriginLine unwanted = base;
  unwanted.wanted = false;
  const Case cases[] = {
      {base, "Hello\r\n\r---\r * Origin: North BBS (2:280/4)\r"},
      {torn, "Hello\r\n * Origin: North BBS (2:280/4)\r"},
      {own, "Hello\r\n"},
      {foreign, "Hello\r\n\r---\r * Origin: North BBS (2:280/4)\r"},
      {own_point, "Hello\r\n\r---\r * Origin: North BBS (2:280/4)\r"},
      {unwanted, "Hello\r\n"},
  };
  for (const Case& c : cases) {
    ReplyText text = TextOf({"Hello\r\n"});
    AddOriginLine(text, c.line);
    EXPECT_EQ(text.Text(), c.text_after);
    // Room is made whether or not the line follows: chunk 2 holds the line.
    EXPECT_EQ(text.ChunkCount(), 2);
    EXPECT_EQ(text.Chunk(1), "Hello\r\n");
  }
}

TEST(OriginLineTest, EmptyLastChunkTakesTheLine) {
  ReplyText text;  // an empty reply: one empty chunk
  AddOriginLine(text,
                {.origin_text = "O", .address = "(1:2/3)", .wanted = true, .tear_line_seen = true});
  EXPECT_EQ(text.ChunkCount(), 1);
  EXPECT_EQ(text.Text(), " * Origin: O (1:2/3)\r");
}

TEST(OriginLineTest, LongOriginPutsTheAddressOnALineOfItsOwn) {
  // 16 + 70 + 1 + 12 + 1 characters do not fit in 80.
  const std::string origin = Repeat('o', 70);
  ReplyText text = TextOf({"Hi\r\n"});
  AddOriginLine(text, {.origin_text = origin, .address = "(2:280/4.77)", .wanted = true});
  ASSERT_EQ(text.ChunkCount(), 3);
  // The origin text with its CR, cut to 80: here the CR is lost.
  EXPECT_EQ(text.Chunk(2), ("\r---\r * Origin: " + origin).substr(0, 80));
  EXPECT_EQ(text.Chunk(3), "(2:280/4.77)\r");
  EXPECT_EQ(text.Text(),
            "Hi\r\n" + ("\r---\r * Origin: " + origin).substr(0, 80) + "(2:280/4.77)\r");

  // With a tear line, 11 + 60 + CR fit in one chunk, the address follows.
  ReplyText torn = TextOf({"Hi\r\n"});
  AddOriginLine(torn, {.origin_text = Repeat('p', 60),
                       .address = "(2:280/4.77)",
                       .wanted = true,
                       .tear_line_seen = true});
  EXPECT_EQ(torn.Text(), "Hi\r\n * Origin: " + Repeat('p', 60) + "\r(2:280/4.77)\r");
}

TEST(OriginLineTest, FullTextGetsTheMarker) {
  // All 100 chunks in use: room is made at chunk 100 and the marker goes
  // into chunk 99, whether or not the line follows.
  for (const bool wanted : {false, true}) {
    ReplyText text;
    for (int n = 1; n <= 100; ++n) text.SetChunk(n, Repeat('t', 80));
    text.SetChunkCount(100);
    AddOriginLine(
        text, {.origin_text = "O", .address = "(1:2/3)", .wanted = wanted, .tear_line_seen = true});
    EXPECT_EQ(text.ChunkCount(), 100);
    EXPECT_EQ(text.Chunk(98), Repeat('t', 80));
    EXPECT_EQ(text.Chunk(99), kTooLongMarker);
    EXPECT_EQ(text.Chunk(100), wanted ? " * Origin: O (1:2/3)\r" : "");
  }
  // The address on a line of its own past the last chunk: the marker moves
  // up to chunk 98, the origin text to 99, the address to 100.
  ReplyText text;
  for (int n = 1; n <= 99; ++n) text.SetChunk(n, Repeat('t', 80));
  text.SetChunkCount(99);
  AddOriginLine(text, {.origin_text = Repeat('o', 70), .address = "(1:2/3)", .wanted = true});
  EXPECT_EQ(text.ChunkCount(), 100);
  EXPECT_EQ(text.Chunk(97), Repeat('t', 80));
  EXPECT_EQ(text.Chunk(98), kTooLongMarker);
  EXPECT_EQ(text.Chunk(99), ("\r---\r * Origin: " + Repeat('o', 70)).substr(0, 80));
  EXPECT_EQ(text.Chunk(100), "(1:2/3)\r");
}

}  // namespace
}  // namespace importer
