#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "support/run_program.h"

namespace platform {
namespace {

TEST(DosPathTest, DriveLettersMapThroughEnvironment) {
  testsupport::TempDir dir;
  ::mkdir((dir / "ra").c_str(), 0777);
  ::mkdir((dir / "ra/msgbase").c_str(), 0777);
  testsupport::WriteFile(dir / "ra/msgbase/msghdr.bbs", "");
  ::setenv("DESKMAIL_DRIVE_C", dir.path().c_str(), 1);
  const HostPath p = ResolveDosPath("c:\\RA\\MSGBASE\\MSGHDR.BBS");
  EXPECT_EQ(p.error, 0);
  EXPECT_EQ(p.path, dir / "ra/msgbase/msghdr.bbs");
  // A file that does not exist keeps the program's spelling.
  EXPECT_EQ(ResolveDosPath("C:\\RA\\MSGBASE\\ECHOMAIL.BBS").path, dir / "ra/msgbase/ECHOMAIL.BBS");
  EXPECT_EQ(ResolveDosPath("C:/ra/MsgBase/").path, dir / "ra/msgbase");
  ::unsetenv("DESKMAIL_DRIVE_C");
  EXPECT_EQ(ResolveDosPath("C:\\RA\\CONFIG.RA").error, kDosPathNotFound);
  EXPECT_EQ(ResolveDosPath("Q:CONFIG.RA").error, kDosPathNotFound);
}

TEST(DosPathTest, ExactMatchWinsThenFirstInByteOrder) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "users.bbs", "");
  testsupport::WriteFile(dir / "Users.bbs", "");
  EXPECT_EQ(ResolveDosPath(dir.path() + "\\users.bbs").path, dir / "users.bbs");
  EXPECT_EQ(ResolveDosPath(dir.path() + "\\USERS.BBS").path, dir / "Users.bbs");
}

TEST(DosPathTest, HostPathsAndRelativePaths) {
  EXPECT_EQ(ResolveDosPath("/srv/bbs/ra\\CONFIG.RA").path, "/srv/bbs/ra/CONFIG.RA");
  EXPECT_EQ(ResolveDosPath("DM.WRK\\X.MSG").path.substr(0, 7), "DM.WRK/");
  EXPECT_EQ(ResolveDosPath("").path, ".");
}

TEST(DosPathTest, CodePageNamesMatchUtf8HostNames) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "jörg.rep", "");
  // 0x94 is o umlaut, 0x99 its capital.
  EXPECT_EQ(ResolveDosPath(dir.path() + "/J\x99RG.REP").path, dir / "jörg.rep");
  EXPECT_EQ(ResolveDosPath(dir.path() + "/NEW\x94.REP").path, dir / "NEWö.REP");
}

// A snapshot answers for the names directly inside its directory from one
// listing plus the files the program creates there, and from nothing else.
TEST(DirectorySnapshotTest, AnswersFromOneListingAndTheFilesCreated) {
  testsupport::TempDir dir;
  ::mkdir((dir / "qwk").c_str(), 0777);
  ::mkdir((dir / "qwk/sub").c_str(), 0777);
  testsupport::WriteFile(dir / "qwk/001.ndx", "");
  const std::string target = dir.path() + "\\QWK\\";
  {
    const DirectorySnapshot snapshot(target);
    EXPECT_EQ(ResolveDosPath(target + "001.NDX").path, dir / "qwk/001.ndx");
    EXPECT_EQ(ResolveDosPath(target + "002.NDX").path, dir / "qwk/002.NDX");
    OutputFile created;
    ASSERT_EQ(created.Create(target + "002.NDX"), 0);
    created.Close();
    EXPECT_EQ(ResolveDosPath(target + "002.ndx").path, dir / "qwk/002.NDX");
    // Written behind the program's back: not in the listing, so a case-blind
    // name does not find it while the snapshot lives.
    testsupport::WriteFile(dir / "qwk/003.ndx", "");
    EXPECT_EQ(ResolveDosPath(target + "003.NDX").path, dir / "qwk/003.NDX");
    EXPECT_EQ(ResolveDosPath(target + "SUB\\X").path, dir / "qwk/sub/X");
  }
  EXPECT_EQ(ResolveDosPath(target + "003.NDX").path, dir / "qwk/003.ndx");
}

TEST(DirectorySnapshotTest, AnyOtherDirectoryChangeEndsItsUse) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "gone.ndx", "");
  const std::string target = dir.path() + "/";
  const DirectorySnapshot snapshot(target);
  testsupport::WriteFile(dir / "late.ndx", "");
  EXPECT_EQ(ResolveDosPath(target + "LATE.NDX").path, dir / "LATE.NDX");
  ASSERT_EQ(EraseFile(target + "GONE.NDX"), 0);
  EXPECT_EQ(ResolveDosPath(target + "LATE.NDX").path, dir / "late.ndx");
}

TEST(FinalBackslashTest, WhichSeparatorsCount) {
  struct Case {
    std::string dir;
    SeparatorsAtEnd counted;
    std::string result;
  };
  const Case cases[] = {
      {"C:\\RA", SeparatorsAtEnd::kBackslash, "C:\\RA\\"},
      {"C:\\RA\\", SeparatorsAtEnd::kBackslash, "C:\\RA\\"},
      {"/srv/ra/", SeparatorsAtEnd::kBackslash, "/srv/ra/\\"},  // as typed: kept, one added
      {"/srv/ra/", SeparatorsAtEnd::kBackslashOrSlash, "/srv/ra/"},
      {"", SeparatorsAtEnd::kBackslash, "\\"},
      {"", SeparatorsAtEnd::kBackslashOrSlash, "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithFinalBackslash(c.dir, c.counted), c.result) << c.dir;
  EXPECT_EQ(JoinDosPath("/", "DM.WRK"), "/DM.WRK");
  EXPECT_EQ(JoinDosPath("/tmp", "DM.WRK"), "/tmp\\DM.WRK");
}

TEST(CommandWordsTest, JoinedAndSplitAgain) {
  const char* argv[] = {"deskmail", "Joe Blow", "/D:X", "J\xC3\xB6rg", "\xFF"};
  const auto words = CommandWords(5, argv);
  ASSERT_EQ(words.size(), 5u);
  EXPECT_EQ(words[0], "Joe");
  EXPECT_EQ(words[1], "Blow");
  EXPECT_EQ(words[3], "J\x94rg");  // UTF-8 to code page 437
  EXPECT_EQ(words[4], "\xFF");     // invalid UTF-8 taken byte for byte
}

}  // namespace
}  // namespace platform
