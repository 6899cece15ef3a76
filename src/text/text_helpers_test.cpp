#include "text/text_helpers.h"

#include <gtest/gtest.h>

namespace text {
namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(UpperCaseTest, LettersAndCodePageMap) {
  const Case cases[] = {
      {"joe blow", "JOE BLOW"},
      {"\x81", "\x9A"},  // u umlaut to U umlaut
      {"\x82", "E"},     // e acute to plain E
      {"\xA0", "A"},     // a acute to plain A
      {"\x84\x86\x87\x91\x94\xA4", "\x8E\x8F\x80\x92\x99\xA5"},
      {"\x80\x8E\x9A\xA5", "\x80\x8E\x9A\xA5"},  // capitals stay
      {"\xA6\xB3\xE1\xFF", "\xA6\xB3\xE1\xFF"},  // 166 to 255 untouched
      {"{}~\x7F", "{}~\x7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
}

TEST(UpperCaseTest, EveryCodeAbove165Unchanged) {
  for (int c = 166; c < 256; ++c) EXPECT_EQ(UpperChar(static_cast<unsigned char>(c)), c);
}

TEST(CapitaliseNameTest, Words) {
  const Case cases[] = {
      {"JOE BLOW", "Joe Blow"},
      {"joe o'brien", "Joe O'brien"},
      {"MARY-ANN SMITH", "Mary-ann Smith"},
      {"3COM USER", "3Com User"},
      {"McDONALD", "Mcdonald"},
      {"  joe", "  Joe"},
      // The accented letters that have both cases in the code page.
      {"J\x99RG M\x9ALLER", "J\x94rg M\x81ller"},  // JOERG MUELLER with umlauts
      {"j\x94rg m\x81ller", "J\x94rg M\x81ller"},
      {"\x90MILE \x99ZT\x9ARK", "\x90mile \x99zt\x81rk"},  // capitals at a word start stay
      {"\x82mile \x87"
       "a",
       "\x90mile \x80"
       "a"},  // small ones there are raised
      {"\x8E\x8F\x92\xA5 \x84\x86\x91\xA4", "\x8E\x86\x91\xA4 \x8E\x86\x91\xA4"},
      // A small letter the code page has no capital for keeps its case and
      // leaves the word start to the next letter; 166 to 255 have no case.
      {"\x85NDR\x8A \xE1ULE", "\x85Ndr\x8A \xE1Ule"},
      {"JOE\tBLOW", "Joe\tblow"},  // only a blank starts a word
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CapitaliseName(c.in), c.out) << c.in;
}

TEST(TrimBlanksTest, ControlsAndBlanks) {
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks("\tJoe Blow\r"), "Joe Blow");
  EXPECT_EQ(TrimBlanks(std::string("\0a b\0", 5)), "a b");
  EXPECT_EQ(TrimBlanks("a"), "a");
}

TEST(RightPartTest, Counts) {
  EXPECT_EQ(RightPart("ABC", 5), "ABC");
  EXPECT_EQ(RightPart("ABC", 3), "ABC");
  EXPECT_EQ(RightPart("ABC", 0), "");
  EXPECT_EQ(RightPart("ABC", 2), "BC");
}

}  // namespace
}  // namespace text
