/*
 * Pins the header block byte by byte: headers made from a MessageSpec go through HeaderBlockFor,
 * SetBlockCount and Encode and are compared at fixed offsets. The last test fills a block by hand
 * instead, to see what Encode cuts and fills and that Decode brings it back.
 */
#include "export/qwk_header_block.h"

#include <gtest/gtest.h>

#include <string>

#include "support/export_records.h"

namespace qwk {
namespace {

using testsupport::MakeHeader;
using testsupport::MessageSpec;

// Bytes become characters one for one, zero bytes included, so positions in the string are offsets
// in the block.
std::string AsText(const QwkBlock& b) {
  return std::string(b.begin(), b.end());
}

TEST(QwkHeaderBlockTest, EveryFieldOfAPrivateMessage) {
  MessageSpec f;
  f.number = 1234;
  f.reply_to = 0;
  // The second attribute shows that the private bit is tested by itself: the status is "+"
  // whatever else is set.
  f.attributes = board::kAttrPrivate | board::kAttrLocal;
  f.area = 5;
  f.date = "03-07-93";
  f.time = "14:05";
  f.to = "Joe Blow";                                // 8 characters
  f.from = "averyveryverylongsendername of 30";     // more than 25
  f.subject = "Re: Mixed Case Subject Line, long";  // more than 25, case kept
  QwkHeaderBlock h = HeaderBlockFor(MakeHeader(f));
  SetBlockCount(h, 3);

  const std::string expected = std::string("+") +             // 0 status
                               "1234   " +                    // 1 number
                               "03-07-93" +                   // 8 date
                               "14:05" +                      // 16 time
                               "JOE BLOW                 " +  // 21 to
                               "AVERYVERYVERYLONGSENDERNA" +  // 46 from
                               "Re: Mixed Case Subject Li" +  // 71 subject
                               "            " +               // 96 password
                               "        " +                   // 108 reference: 0 gives blanks
                               "3     " +                     // 116 block count
                               "\xE1" +                       // 122 active
                               std::string("\x05\x00", 2) +   // 123 conference, little-endian
                               "   ";                         // 125 filler
  // Checks the expected text first, so a miscounted blank in it shows up as a wrong length and not
  // as a puzzling difference.
  ASSERT_EQ(expected.size(), 128u);
  EXPECT_EQ(AsText(h.Encode()), expected);
}

TEST(QwkHeaderBlockTest, PublicMessageWithReferenceAndShortFields) {
  MessageSpec f;
  f.number = 7;
  f.reply_to = 4321;
  // An attribute is set, but not the private one, so the status stays blank.
  f.attributes = board::kAttrReceived;
  f.area = 200;
  f.date = "3-7-93";  // shorter than stored normally: blank-filled
  f.time = "9:05";
  f.to = "All";
  f.from = "Sysop";
  f.subject = "";
  QwkHeaderBlock h = HeaderBlockFor(MakeHeader(f));
  // 255 is the largest count a message can get, as TextConverter stops at 254 text blocks and the
  // header block adds one.
  SetBlockCount(h, 255);
  const QwkBlock b = h.Encode();
  const std::string s = AsText(b);
  EXPECT_EQ(s.substr(0, 1), " ");
  EXPECT_EQ(s.substr(1, 7), "7      ");
  EXPECT_EQ(s.substr(8, 8), "3-7-93  ");
  EXPECT_EQ(s.substr(16, 5), "9:05 ");
  EXPECT_EQ(s.substr(21, 25), "ALL" + std::string(22, ' '));
  EXPECT_EQ(s.substr(71, 25), std::string(25, ' '));
  EXPECT_EQ(s.substr(108, 8), "4321    ");
  EXPECT_EQ(s.substr(116, 6), "255   ");
  // Area 200 fits in the low byte, so the high byte after it is 0.
  EXPECT_EQ(b[123], 200);
  EXPECT_EQ(b[124], 0);
}

TEST(QwkHeaderBlockTest, ToNameCutTo25AndUpperCased) {
  MessageSpec f;
  f.to = "abcdefghijklmnopqrstuvwxyz1234";  // 30 characters
  const QwkHeaderBlock h = HeaderBlockFor(MakeHeader(f));
  EXPECT_EQ(h.QwkTo, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  f.to = "J\x81rgen";  // the code page's case map applies
  // The name has 6 bytes before and after the case map, so 19 blanks fill it to 25.
  EXPECT_EQ(HeaderBlockFor(MakeHeader(f)).QwkTo, "J\x9ARGEN" + std::string(19, ' '));
}

TEST(QwkHeaderBlockTest, EncodeCutsAndFillsDecodeReadsBack) {
  QwkHeaderBlock h;
  h.QwkStatus = '*';
  h.QwkNumber = "123456789";  // wider than its 7 columns
  h.QwkTo = "X";
  // The two bytes differ, so a swap of their order would show.
  h.QwkConference = 0x0102;
  const QwkBlock b = h.Encode();
  EXPECT_EQ(AsText(b).substr(1, 7), "1234567");
  // The date was never set and comes out as blanks.
  EXPECT_EQ(AsText(b).substr(8, 8), "        ");
  EXPECT_EQ(b[123], 0x02);
  EXPECT_EQ(b[124], 0x01);

  const QwkHeaderBlock d = QwkHeaderBlock::Decode(b);
  EXPECT_EQ(d.QwkStatus, '*');
  EXPECT_EQ(d.QwkNumber, "1234567");
  EXPECT_EQ(d.QwkTo, "X" + std::string(24, ' '));
  EXPECT_EQ(d.QwkBlockCount, "      ");
  // Never set above, so this is the value a new header block starts with, carried through both
  // directions.
  EXPECT_EQ(d.QwkActive, kQwkActiveMark);
  EXPECT_EQ(d.QwkConference, 0x0102);
  // Fields decoded at full width, blanks included, encode to the very same block.
  EXPECT_EQ(d.Encode(), b);
}

}  // namespace
}  // namespace qwk
