/*
 * Checks the command line rules through small tables of words and expected results, with a fresh
 * RunSettings for each set of words so that no flag carries over. The tests that call ApplyOptions
 * run inside a temporary directory, since a reply packet is looked up relative to the current one.
 * The packet name and user name rules touch no files, so they use plain tests.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/run_program.h"

namespace run {
namespace {

TEST(ReplyPacketNameTest, Cuts) {
  // The limit of 12 counts the whole text, path included: C:\QWK\NORTHBBS.REP is cut to
  // C:\QWK\NORTH, and the .REP then appended is cut off again.
  const std::pair<std::string, std::string> cases[] = {
      {"NORTHBBS", "NORTHBBS.REP"},
      {"NORTHBBS.REP", "NORTHBBS.REP"},
      {"ABC.ZIP", "ABC.ZIP.REP"},
      {"LONGNAME1", "LONGNAME1.RE"},
      {"C:\\QWK\\NORTHBBS.REP", "C:\\QWK\\NORTH"},
      {"", ".REP"},
      {"REP", "REP.REP"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ReplyPacketName(in), out) << in;
}

// Changes the working directory of the whole process, so each test must leave it as found.
class OptionPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  }
  // Runs before dir_ is destroyed, so the process has left the directory by the time it goes away.
  void TearDown() override { ASSERT_EQ(::chdir(old_cwd_), 0); }
  testsupport::TempDir dir_;
  char old_cwd_[4096];
};

TEST_F(OptionPassTest, FlagsAndPrefixes) {
  struct Case {
    std::vector<std::string> words;
    // The two strip flags for high and low characters start out true and their options clear them;
    // the other flags start false and are set. A case without /H or /L therefore expects true for
    // both.
    bool del, high, low, strip, echo, novia, import;
  } cases[] = {
      {{"/kill"}, true, true, true, false, false, false, false},
      {{"/Keep"}, true, true, true, false, false, false, false},
      {{"/K"}, true, true, true, false, false, false, false},
      {{"/Hx"}, false, false, true, false, false, false, false},
      {{"/l"}, false, true, false, false, false, false, false},
      {{"/EX", "/RX", "/SS"}, false, true, true, false, false, false, false},
      {{"/e", "/s", "/r", "/novia"}, false, true, true, true, true, true, true},
      {{"/NOVIAX", "/X"}, false, true, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    RunSettings s;
    EXPECT_TRUE(ApplyOptions(c.words, s));
    EXPECT_EQ(s.Import.DeleteRepFile, c.del) << c.words[0];
    EXPECT_EQ(s.Import.StripHighAscii, c.high) << c.words[0];
    EXPECT_EQ(s.Import.StripLowAscii, c.low) << c.words[0];
    EXPECT_EQ(s.Import.StripTearLines, c.strip) << c.words[0];
    EXPECT_EQ(s.Import.MarkEchoExported, c.echo) << c.words[0];
    EXPECT_EQ(s.Import.NoViaLine, c.novia) << c.words[0];
    EXPECT_EQ(s.ImportMode, c.import) << c.words[0];
  }
}

TEST_F(OptionPassTest, ReplyPacketChecks) {
  testsupport::WriteFile(dir_ / "NORTHBBS.REP", "x");
  // A directory with a fitting name must not pass for a packet; /F:DIR below becomes DIR.REP and
  // fails.
  std::filesystem::create_directory(dir_ / "DIR.REP");
  RunSettings s;
  EXPECT_TRUE(ApplyOptions({"/f:northbbs"}, s));
  EXPECT_EQ(s.Import.RepFileName, "NORTHBBS.REP");
  RunSettings missing;
  EXPECT_FALSE(ApplyOptions({"/F:MISSING", "/K"}, missing));
  EXPECT_EQ(missing.Import.RepFileName, "MISSING.REP");
  EXPECT_FALSE(missing.Import.DeleteRepFile);  // the words after it are not looked at
  RunSettings empty;
  // Nothing after the colon still yields the name .REP, which is refused for its leading dot.
  EXPECT_FALSE(ApplyOptions({"/F:"}, empty));
  RunSettings dir;
  EXPECT_FALSE(ApplyOptions({"/F:DIR"}, dir));
  RunSettings last;  // each one is checked; the last one wins
  EXPECT_TRUE(ApplyOptions({"/F:NORTHBBS", "/f:NorthBBS.rep"}, last));
  EXPECT_EQ(last.Import.RepFileName, "NORTHBBS.REP");
}

TEST_F(OptionPassTest, MaxReplies) {
  const struct {
    std::vector<std::string> words;
    std::optional<std::uint32_t> cap;
  } cases[] = {
      {{"/MAX:20"}, 20},
      {{"/max:0"}, 0},
      {{"/MAX:4294967295"}, 4294967295u},
      {{"/MAX:"}, std::nullopt},
      {{"/MAX:x"}, std::nullopt},
      {{"/MAX:-1"}, std::nullopt},
      {{"/MAX:4294967296"}, std::nullopt},
      {{"/MAX"}, std::nullopt},
      {{"/MAX:5", "/MAX:7"}, 7},
  };
  for (const auto& c : cases) {
    RunSettings s;
    EXPECT_TRUE(ApplyOptions(c.words, s));
    EXPECT_EQ(s.Import.MaxReplies, c.cap) << c.words[0];
  }
}

TEST(CommandLineNameTest, Words) {
  EXPECT_EQ(BuildCommandLineName({"Joe", "Blow", "/NU"}, false), "Joe Blow");
  EXPECT_EQ(BuildCommandLineName({"/NU", "Joe", "Blow"}, false), " Joe Blow");
  EXPECT_EQ(BuildCommandLineName({"/R", "/F:X.REP", "joe"}, true), "");
  EXPECT_EQ(BuildCommandLineName({"/NU"}, false), "");
  // 200 letters, a blank and 100 letters make 301 characters, cut to 255.
  EXPECT_EQ(BuildCommandLineName({std::string(200, 'a'), std::string(100, 'b')}, false).size(),
            255u);
}

}  // namespace
}  // namespace run
