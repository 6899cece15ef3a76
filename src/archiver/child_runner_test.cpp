#include "archiver/child_runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen/screen.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::SameHostPath;
using testsupport::ScreenCells;
using testsupport::ScreenText;
using testsupport::WriteFakeProgram;
namespace fake = testsupport::fake;

class ChildRunnerTest : public ArchiverTest {
 protected:
  int Run(const std::string& path, const std::string& command_line = "") {
    return RunWithSwap(path, command_line, {}, {6, 9, 74, 19}, 0x4F);
  }
};

// A host program ends its lines with a line feed alone; they show as lines,
// each from the area's left column.
TEST_F(ChildRunnerTest, ChildOutputShowsInTheArea) {
  screen::OpenWindow(screen::WindowId::kCompression);
  WriteFakeProgram(Cwd() + "/PKZIP.EXE", {fake::Out("abc\td\nnext")});
  ASSERT_EQ(Run("PKZIP.EXE"), 0);
  EXPECT_EQ(ChildExitCode(), 0);
  // The compression window's output cursor lies outside the area: the output
  // begins at the area's top-left cell.
  EXPECT_EQ(ScreenText(9, 6, 15), "abc     d ");
  for (int col = 6; col <= 14; ++col) EXPECT_EQ(screen::GetCell(col, 9).attr, 0x4F) << col;
  EXPECT_EQ(screen::GetCell(15, 9).attr, 0x4E);  // the interior beyond is untouched
  EXPECT_EQ(ScreenText(10, 6, 10), "next ");
}

// Output past row 19 scrolls only the area; closing the window then puts the
// banner and status windows back cell for cell.
TEST_F(ChildRunnerTest, ScrollingOutputAndWindowRestore) {
  screen::WriteCentred(screen::WindowId::kBanner, 3, 0x1F, "Banner text");
  screen::ConsoleWriteLine("Status text");
  const platform::CellGrid before_window = ScreenCells();
  screen::OpenWindow(screen::WindowId::kCompression);
  const platform::CellGrid before_run = ScreenCells();
  std::string lines;
  for (int i = 1; i <= 20; ++i)
    lines.append("adding: FILE").append(std::to_string(i)).append(".NDX\r\n");
  WriteFakeProgram(Cwd() + "/PKZIP.EXE", {fake::Out(lines), fake::Err(std::string(80, '0'))});
  ASSERT_EQ(Run("PKZIP.EXE"), 0);
  // 20 lines, then 80 digits on standard error that wrap after 69 columns:
  // lines 12 to 20 stay on rows 9 to 17.
  for (int i = 12; i <= 20; ++i) {
    const std::string line = "adding: FILE" + std::to_string(i) + ".NDX";
    EXPECT_EQ(ScreenText(9 + i - 12, 6, 5 + static_cast<int>(line.size())), line) << i;
  }
  EXPECT_EQ(ScreenText(18, 6, 74), std::string(69, '0'));
  EXPECT_EQ(ScreenText(19, 6, 16), std::string(11, '0'));
  const platform::CellGrid after_run = ScreenCells();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (col >= 6 && col <= 74 && row >= 9 && row <= 19) continue;
      const auto i = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      EXPECT_EQ(after_run[i], before_run[i]) << "column " << col << " row " << row;
    }
  }
  screen::CloseWindow(screen::WindowId::kCompression);
  EXPECT_TRUE(ScreenCells() == before_window);
}

// A program that is missing, in no format the host can run, or a directory
// gives the DOS code for why. (One that may not be run is in
// child_runner_posix_test.cpp.)
TEST_F(ChildRunnerTest, ProgramThatCannotBeStartedGivesItsDosCode) {
  namespace fs = std::filesystem;
  testsupport::WriteFile(Cwd() + "/PLAIN.EXE", "not a program");
  fs::permissions(Cwd() + "/PLAIN.EXE",
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add);
  fs::create_directory(Cwd() + "/SUB");
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {
      {"NOSUCH.EXE", 2},
      {PathDir() + "/NOSUCH.EXE", 2},
      {"PLAIN.EXE", 11},
      {"SUB", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.path), c.code) << c.path;
}

// A path without a directory names the file in this process's current
// directory, whatever directory the child runs in: a file of that name in
// the child's directory is never run.
TEST_F(ChildRunnerTest, ProgramPathCountsFromTheCurrentDirectory) {
  std::filesystem::create_directory(Cwd() + "/TARGET");
  WriteFakeProgram(Cwd() + "/PKZIP.EXE", RecorderPlan());
  const std::string planted_mark = Root() + "/planted-ran";
  WriteFakeProgram(Cwd() + "/TARGET/PKZIP.EXE", {fake::Touch(planted_mark)});
  ASSERT_EQ(RunWithSwap("PKZIP.EXE", "-x", "TARGET", {6, 9, 74, 19}, 0x4F), 0);
  EXPECT_EQ(ChildExitCode(), 0);
  EXPECT_EQ(RecordedArgs(), std::vector<std::string>{"-x"});
  EXPECT_PRED2(SameHostPath, RecordedPwd(), std::filesystem::canonical(Cwd() + "/TARGET").string());
  EXPECT_FALSE(std::filesystem::exists(planted_mark));
}

// The exit code word of a child that ended by itself is its exit code. (Ends
// by a signal are in child_runner_posix_test.cpp.)
TEST_F(ChildRunnerTest, ExitCodeWord) {
  for (const int code : {0, 3, 255}) {
    WriteFakeProgram(Cwd() + "/CHILD.EXE", {fake::Exit(code)});
    ASSERT_EQ(Run("CHILD.EXE"), 0) << code;
    EXPECT_EQ(ChildExitCode(), code) << code;
  }
}

// A name found case-blind is run under its name on disk; the words of the
// command line arrive split at blanks, none interpreted by a shell.
TEST_F(ChildRunnerTest, CaseBlindNameAndExactWords) {
  WriteFakeProgram(PathDir() + "/pkzip.exe", RecorderPlan());
  ASSERT_EQ(Run(PathDir() + "/PKZIP.EXE", "  -x  a;b $(echo no) *.* `id` 'q' "), 0);
  EXPECT_EQ(ChildExitCode(), 0);
  const std::vector<std::string> expected = {"-x", "a;b", "$(echo", "no)", "*.*", "`id`", "'q'"};
  EXPECT_EQ(RecordedArgs(), expected);
}

TEST_F(ChildRunnerTest, SwapPreparedOnceUntilReleased) {
  EXPECT_TRUE(PrepareSwap(kSwapFileName));
  EXPECT_FALSE(PrepareSwap(kSwapFileName));
  ReleaseSwap();
  EXPECT_TRUE(PrepareSwap(kSwapFileName));
  ReleaseSwap();
  EXPECT_FALSE(std::filesystem::exists(Cwd() + "/DESKMAIL.SWP"));
}

}  // namespace
}  // namespace archiver
