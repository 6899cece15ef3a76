/*
 * Checks the wildcard rules on a table of pattern and name pairs, then the folding of letters
 * outside ASCII. Both go through the public function, so the special case for a missing extension
 * is covered along with plain matching.
 */
#include <gtest/gtest.h>

#include "platform/files.h"

namespace platform {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(WildcardMatchTest, DosRules) {
  // "PACKET.*" matches PACKET because the pattern is tried again without its last two characters;
  // PACKETS fails, as its S is then left over. "C:\\RA" does not match RA: a directory in the
  // pattern is compared like any other text.
  const WildcardCase cases[] = {
      {"*.*", "MESSAGES.DAT", true},
      {"*.*", "README", true},  // no dot at all
      {"*.*", "", true},
      {"*", "A.B.C", true},
      {"???.NDX", "001.NDX", true},
      {"???.NDX", "200.ndx", true},
      {"???.NDX", "PERSONAL.NDX", false},
      {"???.NDX", "01.NDX", false},
      {"???.NDX", "0001.NDX", false},
      {"MESSAGES.DAT", "messages.dat", true},
      {"MESSAGES.DAT", "MESSAGES.DA", false},
      {"MESSAGES.DAT", "MESSAGES.DATA", false},
      {"*.NDX", "PERSONAL.NDX", true},
      {"*.NDX", "PERSONAL.NDXX", false},
      {"*AL.*", "PERSONAL.NDX", true},
      {"P*L*X", "PERSONAL.NDX", true},
      {"P*L*Y", "PERSONAL.NDX", false},
      {"PACKET.*", "PACKET", true},
      {"PACKET.*", "PACKET.QWK", true},
      {"PACKET.*", "PACKETS", false},
      {"C:\\RA", "RA", false},
      {"", "", true},
      {"", "A", false},
      {"?", "", false},
      {"**", "ANY", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(WildcardMatchTest, LettersFoldThroughTheCodePageMap) {
  // 0x94 (o umlaut) folds to 0x99, its capital, as DOS names do.
  EXPECT_TRUE(WildcardMatch("J\x94RG.REP", "j\x94rg.rep"));
  EXPECT_TRUE(WildcardMatch("J\x99RG.REP", "J\x94RG.REP"));
  EXPECT_FALSE(WildcardMatch("J\x99RG.REP", "J\x93RG.REP"));
  // '?' takes one byte, which in this code page is one character.
  EXPECT_TRUE(WildcardMatch("J?RG.REP", "J\x94RG.REP"));
  // A fold that just cleared bit 0x20 would wrongly make these two equal.
  EXPECT_FALSE(WildcardMatch("[", "{"));  // 0x5B and 0x7B differ by 0x20 but are no letters
}

}  // namespace
}  // namespace platform
