#include "archiver/archiver_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/files.h"
#include "screen/screen.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::ScopedEnv;
using testsupport::ScreenCells;
using testsupport::WriteScript;

std::string HostCwd() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) != nullptr ? buf : "";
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
  WriteScript(PathDir() + "/PKZIP.EXE", RecorderBody());
  const platform::CellGrid before = ScreenCells();

  PackQwkPacket("D:\\QWK\\", "MYPACKET", kRaValue);

  const std::vector<std::string> expected = {"-esm",       "MYPACKET.QWK", "MESSAGES.DAT",
                                             "???.NDX",    "PERSONAL.NDX", "CONTROL.DAT",
                                             "/srv/bbs/ra"};
  EXPECT_EQ(RecordedArgs(), expected);
  EXPECT_EQ(RecordedPwd(), Canonical(drive + "/QWK"));
  EXPECT_EQ(HostCwd(), Cwd());
  EXPECT_TRUE(Pauses().empty());
  EXPECT_FALSE(screen::WindowOpen(screen::WindowId::kCompression));
  EXPECT_TRUE(ScreenCells() == before);
}

// An extended packet adds its two files before the RA value.
TEST_F(ArchiverRunsTest, ExtendedPackNamesTheExtendedFiles) {
  WriteScript(Cwd() + "/PKZIP.EXE", RecorderBody());
  PackQwkPacket("", "DESKMAIL", kRaValue, true);
  const std::vector<std::string> expected = {"-esm",         "DESKMAIL.QWK", "MESSAGES.DAT",
                                             "???.NDX",      "PERSONAL.NDX", "CONTROL.DAT",
                                             "TOREADER.EXT", "DOOR.ID",      "/srv/bbs/ra"};
  EXPECT_EQ(RecordedArgs(), expected);
}

TEST_F(ArchiverRunsTest, PackWithoutTargetChangesNothing) {
  WriteScript(Cwd() + "/PKZIP.EXE", RecorderBody());
  PackQwkPacket("", "DESKMAIL", kRaValue);
  ASSERT_FALSE(RecordedArgs().empty());
  EXPECT_EQ(RecordedArgs()[1], "DESKMAIL.QWK");
  EXPECT_EQ(RecordedPwd(), Canonical(Cwd()));
  EXPECT_EQ(HostCwd(), Cwd());
  EXPECT_TRUE(Pauses().empty());
}

// A target that cannot be entered ends the program as an input/output failure
// with the code DOS gives: path not found.
TEST_F(ArchiverRunsTest, TargetThatCannotBeEnteredEndsTheRun) {
  ScopedEnv q("DESKMAIL_DRIVE_Q", std::nullopt);
  WriteScript(PathDir() + "/PKZIP.EXE", "exit 0");
  for (const char* target : {"Q:\\QWK\\", "MISSING\\"}) {
    EXPECT_EXIT(PackQwkPacket(target, "DESKMAIL", kRaValue), ::testing::ExitedWithCode(3), "")
        << target;
  }
}

// Every way the step fails shows the failure text in the compression window
// and pauses 2000 ms; the window then closes.
TEST_F(ArchiverRunsTest, PackFailuresAreReported) {
  const std::string target = Root() + "/target";
  std::filesystem::create_directory(target);
  struct Case {
    const char* what;
    std::string cwd_script;  // PKZIP.EXE in the current directory
    std::string target_dir;
  };
  const Case cases[] = {
      {"not found", "", ""},
      {"non-zero exit", "echo oops; exit 1", ""},
      {"ended by a signal", "kill -TERM $$", ""},
      {"ended by a signal, in the target", "kill -TERM $$", target + "/"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Cwd() + "/PKZIP.EXE");
    if (!c.cwd_script.empty()) WriteScript(Cwd() + "/PKZIP.EXE", c.cwd_script);
    const std::size_t before = Pauses().size();
    PackQwkPacket(c.target_dir, "DESKMAIL", kRaValue);
    ASSERT_EQ(Pauses().size(), before + 1) << c.what;
    const testsupport::RecordedPause& p = Pauses().back();
    EXPECT_EQ(p.ms, 2000u) << c.what;
    EXPECT_NE(p.compression_text.find("  Compression failed!  "), std::string::npos)
        << c.what << "\n"
        << p.compression_text;
    EXPECT_FALSE(screen::WindowOpen(screen::WindowId::kCompression)) << c.what;
    EXPECT_EQ(HostCwd(), Cwd()) << c.what;
  }
}

// The packer found in the current directory is run there by its absolute
// path, in the target directory; a file of its name planted in the target
// directory is never run, executable or not.
TEST_F(ArchiverRunsTest, PackerFoundInTheCurrentDirectoryRunsInTheTarget) {
  const std::string target = Root() + "/target";
  std::filesystem::create_directory(target);
  WriteScript(Cwd() + "/PKZIP.EXE", RecorderBody());
  const std::string planted_mark = Root() + "/planted-ran";
  for (const mode_t mode : {mode_t{0755}, mode_t{0644}}) {
    WriteScript(target + "/pkzip.exe", "touch '" + planted_mark + "'");
    ::chmod((target + "/pkzip.exe").c_str(), mode);
    std::filesystem::remove(Root() + "/args.txt");
    PackQwkPacket(target + "/", "DESKMAIL", kRaValue);
    EXPECT_FALSE(std::filesystem::exists(planted_mark)) << std::oct << mode;
    ASSERT_FALSE(RecordedArgs().empty()) << std::oct << mode;
    EXPECT_EQ(RecordedPwd(), Canonical(target));
    EXPECT_TRUE(Pauses().empty());
  }
}

// An unpacker passed over in the current directory is not run: the search
// goes on to PATH, and with nothing fit found nothing is run at all.
TEST_F(ArchiverRunsTest, UnpackerPassedOverIsNeverRun) {
  const std::string planted_mark = Root() + "/planted-ran";
  WriteScript(Cwd() + "/pkunzip.exe", "touch '" + planted_mark + "'");
  ::chmod((Cwd() + "/pkunzip.exe").c_str(), 0777);
  WriteScript(PathDir() + "/PKUNZIP.EXE", RecorderBody());
  EXPECT_TRUE(UnpackReplyPacket("NORTHBBS.REP"));
  EXPECT_EQ(RecordedArgs().size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(planted_mark));

  std::filesystem::remove(PathDir() + "/PKUNZIP.EXE");
  EXPECT_FALSE(UnpackReplyPacket("NORTHBBS.REP"));
  EXPECT_FALSE(std::filesystem::exists(planted_mark));
  ASSERT_EQ(Pauses().size(), 1u);
  EXPECT_NE(Pauses().back().compression_text.find("  Decompression failed!  "), std::string::npos);
}

TEST_F(ArchiverRunsTest, UnpackPassesItsWordsAndGoesOn) {
  WriteScript(Cwd() + "/PKUNZIP.EXE", RecorderBody());
  EXPECT_TRUE(UnpackReplyPacket("NORTHBBS.REP"));
  const std::vector<std::string> expected = {"-o", "NORTHBBS.REP", "DM.WRK", "NORTHBBS.MSG"};
  EXPECT_EQ(RecordedArgs(), expected);
  EXPECT_EQ(RecordedPwd(), Canonical(Cwd()));
  EXPECT_TRUE(Pauses().empty());

  // The base name is taken after the last backslash or colon.
  EXPECT_TRUE(UnpackReplyPacket("C:\\IN\\A.B.REP"));
  EXPECT_EQ(RecordedArgs().back(), "A.MSG");
}

TEST_F(ArchiverRunsTest, UnpackFailureStopsTheImport) {
  for (const char* script : {"", "exit 2"}) {
    std::filesystem::remove(Cwd() + "/PKUNZIP.EXE");
    if (*script != '\0') WriteScript(Cwd() + "/PKUNZIP.EXE", script);
    const std::size_t before = Pauses().size();
    EXPECT_FALSE(UnpackReplyPacket("NORTHBBS.REP")) << script;
    ASSERT_EQ(Pauses().size(), before + 1) << script;
    EXPECT_EQ(Pauses().back().ms, 3000u);
    EXPECT_NE(Pauses().back().compression_text.find("  Decompression failed!  "),
              std::string::npos);
    EXPECT_FALSE(screen::WindowOpen(screen::WindowId::kCompression));
  }
}

}  // namespace
}  // namespace archiver
