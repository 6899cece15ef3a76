/*
 * Checks the 128-byte QWK header block in both directions. For building, a MessageSpec becomes a
 * board header through MakeHeader, HeaderBlockBytes turns that into a block, and PutBlockCount
 * adds the count as a second step. For reading, Decode gets bytes laid out by hand instead of a
 * built block, so an offset wrong in both directions cannot cancel itself out.
 */
#include "qwk/qwk_header_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/export_records.h"

namespace qwk {
namespace {

using testsupport::MakeHeader;
using testsupport::MessageSpec;

// The length comes from the iterators, so zero bytes such as the conference word's high byte stay
// in the string.
std::string AsText(const QwkBlock& b) {
  return std::string(b.begin(), b.end());
}

TEST(QwkHeaderBlockTest, EveryFieldOfAPrivateMessage) {
  MessageSpec f;
  f.number = 1234;
  f.reply_to = 0;
  // The status byte depends on the private bit alone; the local bit beside it must not disturb the
  // "+".
  f.attributes = board::kAttrPrivate | board::kAttrLocal;
  f.area = 5;
  f.date = "03-07-93";
  f.time = "14:05";
  f.to = "Joe Blow";                                // 8 characters
  f.from = "averyveryverylongsendername of 30";     // more than 25
  f.subject = "Re: Mixed Case Subject Line, long";  // more than 25, case kept
  QwkBlock b = HeaderBlockBytes(MakeHeader(f));
  PutBlockCount(b, 3);

  // Written in field order so that each width can be counted. The conference literal needs its
  // length of 2: as a plain C string it would end at the zero byte and leave the block one byte
  // short.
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
  ASSERT_EQ(expected.size(), 128u);
  EXPECT_EQ(AsText(b), expected);
}

TEST(QwkHeaderBlockTest, PublicMessageWithReferenceAndShortFields) {
  MessageSpec f;
  f.number = 7;
  f.reply_to = 4321;
  f.attributes = board::kAttrReceived;
  f.area = 200;
  f.date = "3-7-93";  // shorter than stored normally: blank-filled
  f.time = "9:05";
  f.to = "All";
  f.from = "Sysop";
  f.subject = "";
  QwkBlock b = HeaderBlockBytes(MakeHeader(f));
  PutBlockCount(b, 1234567);  // wider than its 6 columns: cut
  // Without the blanks put back first, 255 over the cut "123456" would read "255456".
  PutBlockCount(b, 255);      // and blank-filled again
  const std::string s = AsText(b);
  EXPECT_EQ(s.substr(0, 1), " ");
  EXPECT_EQ(s.substr(1, 7), "7      ");
  EXPECT_EQ(s.substr(8, 8), "3-7-93  ");
  EXPECT_EQ(s.substr(16, 5), "9:05 ");
  EXPECT_EQ(s.substr(21, 25), "ALL" + std::string(22, ' '));
  EXPECT_EQ(s.substr(71, 25), std::string(25, ' '));
  EXPECT_EQ(s.substr(108, 8), "4321    ");
  EXPECT_EQ(s.substr(116, 6), "255   ");
  EXPECT_EQ(b[123], 200);
  EXPECT_EQ(b[124], 0);
}

TEST(QwkHeaderBlockTest, ToNameCutTo25AndUpperCased) {
  MessageSpec f;
  f.to = "abcdefghijklmnopqrstuvwxyz1234";  // 30 characters
  // QwkToOf gives a view into the block, here a temporary that lasts to the end of the statement:
  // long enough to compare, not to keep the view.
  EXPECT_EQ(QwkToOf(HeaderBlockBytes(MakeHeader(f))), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  f.to = "J\x81rgen";  // the code page's case map applies
  EXPECT_EQ(QwkToOf(HeaderBlockBytes(MakeHeader(f))), "J\x9ARGEN" + std::string(19, ' '));
}

TEST(QwkHeaderBlockTest, DecodeReadsEveryFieldAtItsFullWidth) {
  // The widths add up to 1+7+8+5+25+25+25+12+8+6+1+2+3 = 128. The "*" status and the blank block
  // count show that Decode takes bytes as they are and turns no text into numbers.
  std::string bytes = std::string("*") + "1234567" + "03-07-93" + "14:05" + "X" +
                      std::string(24, ' ') + std::string(25, 'F') + std::string(25, 'S') +
                      std::string(12, ' ') + "12      " + "      " + "\xE1" +
                      std::string("\x02\x01", 2) + "abc";
  ASSERT_EQ(bytes.size(), 128u);
  QwkBlock b;
  std::copy(bytes.begin(), bytes.end(), b.begin());

  const QwkHeaderBlock d = QwkHeaderBlock::Decode(b);
  EXPECT_EQ(d.QwkStatus, '*');
  EXPECT_EQ(d.QwkNumber, "1234567");
  EXPECT_EQ(d.QwkDate, "03-07-93");
  EXPECT_EQ(d.QwkTime, "14:05");
  EXPECT_EQ(d.QwkTo, "X" + std::string(24, ' '));
  EXPECT_EQ(d.QwkFrom, std::string(25, 'F'));
  EXPECT_EQ(d.QwkSubject, std::string(25, 'S'));
  EXPECT_EQ(d.QwkReference, "12      ");
  EXPECT_EQ(d.QwkBlockCount, "      ");
  EXPECT_EQ(d.QwkActive, kQwkActiveMark);
  // Bytes 02 01 give 2 + 1 * 256 = 258; two different bytes are needed to tell the order.
  EXPECT_EQ(d.QwkConference, 0x0102);  // little-endian
  EXPECT_EQ(d.QwkFiller, "abc");
}

}  // namespace
}  // namespace qwk
