#include "export/index_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace exporter {
namespace {

// One 5-byte record written out by hand: MBF bytes, then the area.
std::string Rec(const char (&mbf)[5], char area) {
  return std::string(mbf, 4) + area;
}

class IndexFilesTest : public ::testing::Test {
 protected:
  std::string Dir() const { return dir_.path() + "/"; }
  std::string Read(const std::string& name) const { return testsupport::ReadFile(dir_ / name); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  testsupport::TempDir dir_;
  IndexFiles index_;
};

TEST(AreaIndexNameTest, ThreeDigits) {
  EXPECT_EQ(AreaIndexName(1), "001.NDX");
  EXPECT_EQ(AreaIndexName(42), "042.NDX");
  EXPECT_EQ(AreaIndexName(200), "200.NDX");
}

TEST_F(IndexFilesTest, AreasInterleave) {
  index_.BeginIndexFiles(Dir(), "Joe Blow");
  index_.AddIndexEntries(2, 3, "SOMEONE ELSE");
  index_.AddIndexEntries(3, 5, "SOMEONE ELSE");
  index_.AddIndexEntries(5, 3, "SOMEONE ELSE");
  index_.EndIndexFiles();

  EXPECT_EQ(Read("003.NDX"), Rec("\x00\x00\x00\x82", 3) + Rec("\x00\x00\x20\x83", 3));
  EXPECT_EQ(Read("005.NDX"), Rec("\x00\x00\x40\x82", 5));
  EXPECT_EQ(Read("PERSONAL.NDX"), "");
}

// More records than one piece holds: the first piece goes out during the
// scan, and the later records are appended to it, not written over it.
TEST_F(IndexFilesTest, AreaWrittenInSeveralPiecesKeepsEveryRecordInOrder) {
  constexpr std::size_t kRecords = IndexFiles::kAreaPieceRecords * 2 + 3;
  std::string area_3, area_4;
  auto expect = [](std::string& out, std::uint32_t block, std::uint8_t area) {
    const auto bytes = qwk::NdxRecord{block, area}.Encode();
    out.append(bytes.begin(), bytes.end());
  };
  index_.BeginIndexFiles(Dir(), "Joe Blow");
  for (std::uint32_t i = 0, block = 2; i < kRecords; ++i, block += 2) {
    index_.AddIndexEntries(block, 3, "X");
    index_.AddIndexEntries(block + 1, 4, "JOE BLOW");
    expect(area_3, block, 3);
    expect(area_4, block + 1, 4);
  }
  EXPECT_GT(Read("003.NDX").size(), 0u);  // a full piece is already out
  index_.EndIndexFiles();
  EXPECT_EQ(Read("003.NDX"), area_3);
  EXPECT_EQ(Read("004.NDX"), area_4);
  EXPECT_EQ(Read("PERSONAL.NDX"), area_4);
}

TEST_F(IndexFilesTest, StaleAreaFileOfAnEarlierRunIsReplaced) {
  testsupport::WriteFile(dir_ / "003.NDX", Rec("\x00\x00\x00\x90", 3) + Rec("\x00\x00\x00\x91", 3));
  testsupport::WriteFile(dir_ / "PERSONAL.NDX", Rec("\x00\x00\x00\x90", 3));
  index_.BeginIndexFiles(Dir(), "Joe Blow");
  index_.AddIndexEntries(2, 3, "X");
  index_.AddIndexEntries(3, 4, "X");
  index_.AddIndexEntries(4, 3, "X");
  index_.EndIndexFiles();
  EXPECT_EQ(Read("003.NDX"), Rec("\x00\x00\x00\x82", 3) + Rec("\x00\x00\x00\x83", 3));
  EXPECT_EQ(Read("PERSONAL.NDX"), "");
}

// The archiver packs every ???.NDX of the target directory: an area file
// left by an earlier run for an area not exported now must not go along.
TEST_F(IndexFilesTest, LeftoverAreaFilesOfOtherAreasAreErased) {
  for (const char* name : {"007.ndx", "200.NDX", "201.NDX", "ABC.NDX", "NOTES.TXT"}) {
    testsupport::WriteFile(dir_ / name, "old");
  }
  index_.BeginIndexFiles(Dir(), "Joe Blow");
  index_.AddIndexEntries(2, 3, "X");
  index_.EndIndexFiles();
  EXPECT_FALSE(Exists("007.ndx"));
  EXPECT_FALSE(Exists("200.NDX"));
  EXPECT_TRUE(Exists("201.NDX"));  // no area's file: not ours to erase
  EXPECT_TRUE(Exists("ABC.NDX"));
  EXPECT_TRUE(Exists("NOTES.TXT"));
  EXPECT_EQ(Read("003.NDX"), Rec("\x00\x00\x00\x82", 3));
}

TEST_F(IndexFilesTest, PersonalIndexMatchesTheUserNameTrimmedAndUpperCased) {
  index_.BeginIndexFiles(Dir(), "  joe BLOW ");
  index_.AddIndexEntries(2, 1, "JOE BLOW                 ");
  index_.AddIndexEntries(3, 1, "JOE BLOWS                ");
  index_.AddIndexEntries(5, 2, " JOE BLOW");
  index_.EndIndexFiles();
  EXPECT_EQ(Read("PERSONAL.NDX"), Rec("\x00\x00\x00\x82", 1) + Rec("\x00\x00\x20\x83", 2));
  EXPECT_EQ(Read("001.NDX").size(), 10u);
}

TEST_F(IndexFilesTest, UserNameLongerThan25NeverMatches) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26 characters
  index_.BeginIndexFiles(Dir(), name);
  index_.AddIndexEntries(2, 1, name.substr(0, 25));  // QwkTo holds only 25
  index_.EndIndexFiles();
  EXPECT_EQ(Read("PERSONAL.NDX"), "");
  EXPECT_EQ(Read("001.NDX").size(), 5u);
}

TEST_F(IndexFilesTest, NothingExportedLeavesAnEmptyPersonalIndexOnly) {
  index_.BeginIndexFiles(Dir(), "Joe Blow");
  index_.EndIndexFiles();
  EXPECT_TRUE(Exists("PERSONAL.NDX"));
  EXPECT_EQ(Read("PERSONAL.NDX"), "");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename(), "PERSONAL.NDX");
  }
}

}  // namespace
}  // namespace exporter
