#include "archiver/archiver_runs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "screen/screen.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::SameHostPath;
using testsupport::ScopedEnv;
using testsupport::ScreenCells;
using testsupport::WriteFakeProgram;
namespace fake = testsupport::fake;

std::string HostCwd() {
  return std::filesystem::current_path().string();
}

std::string Canonical(const std::string& path) {
  return std::filesystem::canonical(path).string();
}

using ArchiverRunsTest = ArchiverTest;

constexpr std::string_view kRaValue = "/srv/bbs/ra";

// Target D:\QWK\ on a mapped drive: the archiver gets exactly the words of its
// command line, runs in the target directory, and afterwards the directory is
// as before and the screen as before the window opened.
TEST_F(ArchiverRunsTest, PackRunsInTheTargetDirectoryWithItsWords) {
  const std::string drive = Root() + "/drive_d";
  std::filesystem::create_directories(drive + "/QWK");
  ScopedEnv d("DESKMAIL_DRIVE_D", drive);
  WriteFakeProgram(PathDir() + "/PKZIP.EXE", RecorderPlan());
  const platform::CellGrid before = ScreenCells();

  PackQwkPacket("D:\\QWK\\", "MYPACKET", kRaValue);

  const std::vector<std::string> expected = {"-esm",       "MYPACKET.QWK", "MESSAGES.DAT",
                                             "???.NDX",    "PERSONAL.NDX", "CONTROL.DAT",
                                             "/srv/bbs/ra"};
  EXPECT_EQ(RecordedArgs(), expected);
  EXPECT_PRED2(SameHostPath, RecordedPwd(), Canonical(drive + "/QWK"));
  EXPECT_PRED2(SameHostPath, HostCwd(), Cwd());
  EXPECT_TRUE(Pauses().empty());
  EXPECT_FALSE(screen::WindowOpen(screen::WindowId::kCompression));
  EXPECT_TRUE(ScreenCells() == before);
}

// An extended packet adds its two files before the RA value.
TEST_F(ArchiverRunsTest, ExtendedPackNamesTheExtendedFiles) {
  WriteFakeProgram(Cwd() + "/PKZIP.EXE", RecorderPlan());
  PackQwkPacket("", "DESKMAIL", kRaValue, true);
  const std::vector<std::string> expected = {"-esm",         "DESKMAIL.QWK", "MESSAGES.DAT",
                                             "???.NDX",      "PERSONAL.NDX", "CONTROL.DAT",
                                             "TOREADER.EXT", "DOOR.ID",      "/srv/bbs/ra"};
  EXPECT_EQ(RecordedArgs(), expected);
}

TEST_F(ArchiverRunsTest, PackWithoutTargetChangesNothing) {
  WriteFakeProgram(Cwd() + "/PKZIP.EXE", RecorderPlan());
  PackQwkPacket("", "DESKMAIL", kRaValue);
  ASSERT_FALSE(RecordedArgs().empty());
  EXPECT_EQ(RecordedArgs()[1], "DESKMAIL.QWK");
  EXPECT_PRED2(SameHostPath, RecordedPwd(), Canonical(Cwd()));
  EXPECT_PRED2(SameHostPath, HostCwd(), Cwd());
  EXPECT_TRUE(Pauses().empty());
}

// A target that cannot be entered ends the program as an input/output failure
// with the code DOS gives: path not found.
TEST_F(ArchiverRunsTest, TargetThatCannotBeEnteredEndsTheRun) {
  ScopedEnv q("DESKMAIL_DRIVE_Q", std::nullopt);
  WriteFakeProgram(PathDir() + "/PKZIP.EXE", {});
  for (const char* target : {"Q:\\QWK\\", "MISSING\\"}) {
    EXPECT_EXIT(PackQwkPacket(target, "DESKMAIL", kRaValue), ::testing::ExitedWithCode(3), "")
        << target;
  }
}

// Every way the step fails shows the failure text in the compression window
// and pauses 2000 ms; the window then closes. (A packer ended by a signal is
// in archiver_runs_posix_test.cpp.)
TEST_F(ArchiverRunsTest, PackFailuresAreReported) {
  const std::string target = Root() + "/target";
  std::filesystem::create_directory(target);
  struct Case {
    const char* what;
    std::vector<testsupport::FakeStep> cwd_plan;  // PKZIP.EXE in the current directory
    bool packer;                                  // false: there is none
    std::string target_dir;
  };
  const Case cases[] = {
      {"not found", {}, false, ""},
      {"non-zero exit", {fake::Out("oops\n"), fake::Exit(1)}, true, ""},
      {"non-zero exit, in the target", {fake::Exit(1)}, true, target + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Cwd() + "/PKZIP.EXE");
    if (c.packer) WriteFakeProgram(Cwd() + "/PKZIP.EXE", c.cwd_plan);
    const std::size_t before = Pauses().size();
    PackQwkPacket(c.target_dir, "DESKMAIL", kRaValue);
    ExpectFailureReported(before, "  Compression failed!  ", 2000);
  }
}

// The packer found in the current directory is run there by its absolute
// path, in the target directory; a file of its name planted in the target
// directory is never run, executable or not.
TEST_F(ArchiverRunsTest, PackerFoundInTheCurrentDirectoryRunsInTheTarget) {
  namespace fs = std::filesystem;
  const std::string target = Root() + "/target";
  fs::create_directory(target);
  WriteFakeProgram(Cwd() + "/PKZIP.EXE", RecorderPlan());
  const std::string planted_mark = Root() + "/planted-ran";
  // 0755 and 0644 (Windows keeps only whether a file is read-only: both are
  // writable there, and every file may be run).
  const fs::perms kReadable = fs::perms::owner_read | fs::perms::owner_write |
                              fs::perms::group_read | fs::perms::others_read;
  const fs::perms kExecutable =
      kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const fs::perms mode : {kExecutable, kReadable}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WriteFakeProgram(target + "/pkzip.exe", {fake::Touch(planted_mark)});
    fs::permissions(target + "/pkzip.exe", mode);
    fs::remove(Root() + "/args.txt");
    PackQwkPacket(target + "/", "DESKMAIL", kRaValue);
    EXPECT_FALSE(fs::exists(planted_mark));
    ASSERT_FALSE(RecordedArgs().empty());
    EXPECT_PRED2(SameHostPath, RecordedPwd(), Canonical(target));
    EXPECT_TRUE(Pauses().empty());
  }
}

TEST_F(ArchiverRunsTest, UnpackPassesItsWordsAndGoesOn) {
  WriteFakeProgram(Cwd() + "/PKUNZIP.EXE", RecorderPlan());
  EXPECT_TRUE(UnpackReplyPacket("NORTHBBS.REP"));
  const std::vector<std::string> expected = {"-o", "NORTHBBS.REP", "DM.WRK", "NORTHBBS.MSG"};
  EXPECT_EQ(RecordedArgs(), expected);
  EXPECT_PRED2(SameHostPath, RecordedPwd(), Canonical(Cwd()));
  EXPECT_TRUE(Pauses().empty());

  // The base name is taken after the last backslash or colon.
  EXPECT_TRUE(UnpackReplyPacket("C:\\IN\\A.B.REP"));
  EXPECT_EQ(RecordedArgs().back(), "A.MSG");
}

TEST_F(ArchiverRunsTest, UnpackFailureStopsTheImport) {
  for (const bool unpacker : {false, true}) {
    SCOPED_TRACE(unpacker ? "exit 2" : "not found");
    std::filesystem::remove(Cwd() + "/PKUNZIP.EXE");
    if (unpacker) WriteFakeProgram(Cwd() + "/PKUNZIP.EXE", {fake::Exit(2)});
    const std::size_t before = Pauses().size();
    EXPECT_FALSE(UnpackReplyPacket("NORTHBBS.REP"));
    ExpectFailureReported(before, "  Decompression failed!  ", 3000);
  }
}

}  // namespace
}  // namespace archiver
