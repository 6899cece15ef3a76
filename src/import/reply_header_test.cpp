/*
 * Checks the composed header and the parsing behind it, mostly with tables of cases. Block and
 * Inputs supply one ordinary reply, and each test changes just the fields it is about before
 * calling ComposeHeader. Results are read through the header's accessors, and in one test from its
 * raw bytes, which pins the stored layout too. The reference and NET> parsers are also called
 * directly with malformed text.
 */
#include "import/reply_header.h"

#include <gtest/gtest.h>

#include <string>

namespace importer {
namespace {

// The names are padded with blanks to 25 characters and not yet capitalised, and the subject ends
// in control characters, so a test that uses the block unchanged also goes through the cleaning.
qwk::QwkHeaderBlock Block(std::uint8_t status = ' ') {
  qwk::QwkHeaderBlock b;
  b.QwkStatus = status;
  b.QwkTo = "JOHN Q. PUBLIC           ";
  b.QwkFrom = "mary o'neil              ";
  b.QwkSubject = "Re: Meeting Tuesday \x01\t  ";
  b.QwkReference = "  1234  ";
  return b;
}

// The result refers to the block instead of copying it, so the block must outlive it. The tests
// therefore keep the block in a local variable and never pass a temporary. The zone, 0x0102, does
// not fit a byte, which shows that only its low byte is stored.
HeaderInputs Inputs(const qwk::QwkHeaderBlock& block, std::uint8_t kind) {
  return {.block = block,
          .area = 3,
          .area_kind = kind,
          .address = {0x0102, 280, 4, 7},
          .first_chunk = "Hello\r\n",
          .now = {1993, 3, 7, 9, 5, 0}};
}

TEST(ReplyHeaderTest, Attributes) {
  struct Case {
    std::uint8_t status, kind, privacy;
    bool mark_exported;
    int attributes;
  };
  // The expected values are sums of bits: 0x40 local, 0x08 private, 0x20 echomail pending, and
  // 0x06 for netmail with its own pending bit. The first case is 0x40 + 0x08 + 0x20 = 0x68.
  const Case cases[] = {
      {'*', 2, 0, false, 0x68},                            // private echomail, pending
      {'*', 2, 0, true, 0x48},                             // /E leaves the pending bit off
      {' ', 1, 0, false, 0x46},                            // netmail
      {' ', 0, 0, false, 0x40},                            // local
      {'+', 0, 0, false, 0x48}, {'-', 0, 1, false, 0x48},  // a private-only area
      {' ', 3, 2, false, 0x40},  // kind 3 is local; privacy 2 has no effect
      {' ', 1, 0, true, 0x46},   // /E is for echomail only
  };
  for (const Case& c : cases) {
    const qwk::QwkHeaderBlock block = Block(c.status);
    HeaderInputs in = Inputs(block, c.kind);
    in.area_privacy = c.privacy;
    in.mark_echo_exported = c.mark_exported;
    EXPECT_EQ(ComposeHeader(in).MsgAttributes(), c.attributes) << c.status << int(c.kind);
  }
}

TEST(ReplyHeaderTest, FieldsAtTheirOffsets) {
  const qwk::QwkHeaderBlock block = Block();
  const board::MsgHeader h = ComposeHeader(Inputs(block, board::kAreaEchomail));
  const auto& raw = h.raw;
  // Words are stored low byte first: 1234 is 0x04D2, so byte 2 holds 0xD2 and byte 3 holds 0x04.
  EXPECT_EQ(raw[2] | raw[3] << 8, 1234);  // ReplyToNumber
  // These bytes must be 0 in an echomail reply. The destination is among them, since only netmail
  // gets one.
  for (std::size_t at : std::initializer_list<std::size_t>{0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                           15, 20, 22, 23, 25})
    EXPECT_EQ(raw[at], 0) << at;
  EXPECT_EQ(raw[16] | raw[17] << 8, 280);  // OrigNet
  EXPECT_EQ(raw[18] | raw[19] << 8, 4);    // OrigNode
  EXPECT_EQ(raw[21], 0x02);                // OrigZone: the low byte of the zone
  EXPECT_EQ(raw[26], 3);
  EXPECT_EQ(h.PostTime(), "09:05");
  EXPECT_EQ(h.PostDate(), "03-07-93");
  EXPECT_EQ(h.ToName(), "John Q. Public");
  EXPECT_EQ(h.FromName(), "Mary O'neil");
  EXPECT_EQ(h.Subject(), "Re: Meeting Tuesday");
  // A local reply has no address at all.
  const board::MsgHeader local = ComposeHeader(Inputs(block, 0));
  // Bytes 12 to 21 hold both addresses, origin and destination. The inputs still carry an address,
  // so this shows that the area kind alone keeps it out.
  for (std::size_t at = 12; at < 22; ++at) EXPECT_EQ(local.raw[at], 0) << at;
}

// A whole subject and addressee from the text's start take the place of the
// block's fields by the same rules: control characters blank, trailing blanks
// gone, names capitalised, cut to 72 and 35.
TEST(ReplyHeaderTest, WholeSubjectAndAddresseeTakenByTheSameRules) {
  const qwk::QwkHeaderBlock block = Block();
  HeaderInputs in = Inputs(block, 0);
  // The part before the run of s is 27 characters long once BEL has become a blank, so 45 of the
  // 60 fit into 72. The two blanks at the end go as well.
  const std::string subject = "Re: Meeting Tuesday\x07 about " + std::string(60, 's') + "  ";
  // The first 19 characters leave room for 16 of the 30 x's in a name of 35. The first of them is
  // capitalised as the start of a word.
  const std::string to = "john q. public the " + std::string(30, 'x');
  in.whole_subject = subject;
  in.whole_to = to;
  const board::MsgHeader h = ComposeHeader(in);
  EXPECT_EQ(h.Subject(), "Re: Meeting Tuesday  about " + std::string(45, 's'));
  EXPECT_EQ(h.ToName(), "John Q. Public The X" + std::string(15, 'x'));
  // The sender has no whole form in the inputs, so it still comes from the block.
  EXPECT_EQ(h.FromName(), "Mary O'neil");
}

// Fields filled to all 25 characters have no padding to strip and must come through uncut. As 25
// is below the limit of 35, the cut itself is tried on StoredName directly.
TEST(ReplyHeaderTest, FullWidthNamesFitTheirFields) {
  qwk::QwkHeaderBlock block = Block();
  block.QwkTo = std::string(25, 'T');
  block.QwkFrom = std::string(25, 'F');
  block.QwkSubject = std::string(25, 's');
  const board::MsgHeader h = ComposeHeader(Inputs(block, 0));
  EXPECT_EQ(h.ToName(), "T" + std::string(24, 't'));
  EXPECT_EQ(h.FromName(), "F" + std::string(24, 'f'));
  EXPECT_EQ(h.Subject(), std::string(25, 's'));
  EXPECT_EQ(StoredName(std::string(40, 'x')).size(), 35u);
}

TEST(ReplyHeaderTest, ControlCharactersInNamesAndSubjectsBecomeBlanks) {
  struct Case {
    std::string to, from, subject;
    std::string stored_to, stored_from, stored_subject;
  };
  // Leading blanks made from control characters stay; only trailing ones are dropped. The string
  // that starts with a zero byte is given its length, as it would otherwise end there at once. The
  // literal after \x81 is split because "be" would be read as further hex digits of the escape.
  const Case cases[] = {
      {"JOE\x1B[2JBLOW", "SAM\aSYSOP", "Hi\r\nthere\x7F!",  //
       "Joe [2Jblow", "Sam Sysop", "Hi  there !"},
      {std::string("\x00\x01\x1F", 3) + "ANN", "MARY\x08\x08X", "\x1B[5mBlink\x1B[0m", "   Ann",
       "Mary  X", " [5mBlink [0m"},
      // Trailing ones go with the trailing blanks; high characters stay.
      {"BOB\r\n", "\x99ZIL\x07",
       "Re: \x81"
       "ber\x1A",  //
       "Bob", "\x99zil",
       "Re: \x81"
       "ber"},
  };
  for (const Case& c : cases) {
    qwk::QwkHeaderBlock block = Block();
    block.QwkTo = c.to;
    block.QwkFrom = c.from;
    block.QwkSubject = c.subject;
    const board::MsgHeader h = ComposeHeader(Inputs(block, board::kAreaEchomail));
    EXPECT_EQ(h.ToName(), c.stored_to) << c.to;
    EXPECT_EQ(h.FromName(), c.stored_from) << c.from;
    EXPECT_EQ(h.Subject(), c.stored_subject) << c.subject;
  }
}

TEST(ReplyHeaderTest, ReferenceNumbers) {
  struct Case {
    std::string field;
    std::uint16_t value;
  };
  // Blanks are skipped around the number but not inside it, so "1 2" gives 0. 65536 gives 0
  // because it is out of range, and leading zeros do not make a number octal: "00042" is 42.
  const Case cases[] = {{"        ", 0}, {"12      ", 12}, {"   65535", 65535}, {"65536   ", 0},
                        {"12ab    ", 0}, {"-3      ", 0},  {"1 2     ", 0},     {"00042   ", 42}};
  for (const Case& c : cases) EXPECT_EQ(ReferenceNumber(c.field), c.value) << c.field;
}

TEST(ReplyHeaderTest, NetDestinations) {
  struct Case {
    std::string chunk;
    bool found;
    NetDestination dest;
  };
  // The failures come from different checks. "NE" and "Hello NET>" miss the prefix, and "NET>" has
  // too few words. In the case without a node, LF and "abc" count as the fourth word, which then
  // fails as a number.
  const Case cases[] = {
      {"NET> 2:280/4\r\nHello", true, {2, 280, 4}},
      {"net> 1:2/3\r\n", true, {1, 2, 3}},
      {"NET>2:280/4.1\r\n", true, {2, 280, 4}},  // the point is not read
      {"Net> 2 : 280 / 4 \r\n", true, {2, 280, 4}},
      {"NET>>2::280//4\r\n", true, {2, 280, 4}},  // runs of delimiters
      {"NET> 258:1/2\r\n", true, {258, 1, 2}},    // stored as its low byte
      {"Hello NET> 2:280/4", false, {}},
      {"NET> 2:280\r\nabc", false, {}},  // no node: the next line is no number
      {"NET> 2:x/4\r\n", false, {}},
      {"NET> 2:70000/4\r\n", false, {}},
      {"NET>", false, {}},
      {"NE", false, {}},
  };
  for (const Case& c : cases) {
    const auto dest = ParseNetDestination(c.chunk);
    // A mismatch ends the test here, so the optional is not read below when it is empty.
    ASSERT_EQ(dest.has_value(), c.found) << c.chunk;
    if (c.found) {
      EXPECT_EQ(dest->zone, c.dest.zone) << c.chunk;
      EXPECT_EQ(dest->net, c.dest.net) << c.chunk;
      EXPECT_EQ(dest->node, c.dest.node) << c.chunk;
    }
  }
}

TEST(ReplyHeaderTest, DestinationOnlyForNetmail) {
  const qwk::QwkHeaderBlock block = Block();
  HeaderInputs in = Inputs(block, board::kAreaNetmail);
  in.first_chunk = "NET> 258:280/4\r\n";
  const board::MsgHeader net = ComposeHeader(in);
  // 258 is 0x0102, and its low byte is 2.
  EXPECT_EQ(net.DestZone(), 2);
  EXPECT_EQ(net.DestNet(), 280);
  EXPECT_EQ(net.DestNode(), 4);
  // Only the area kind changes; the NET> line is still in the first chunk, yet it must set no
  // destination in an echomail area.
  in.area_kind = board::kAreaEchomail;
  const board::MsgHeader echo = ComposeHeader(in);
  EXPECT_EQ(echo.DestZone(), 0);
  EXPECT_EQ(echo.DestNet(), 0);
  EXPECT_EQ(echo.DestNode(), 0);
}

}  // namespace
}  // namespace importer
