#include "archiver/child_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "screen/screen.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::ReadFile;
using testsupport::ScreenCells;
using testsupport::ScreenText;
using testsupport::WriteFile;
using testsupport::WriteScript;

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
  WriteScript(Cwd() + "/PKZIP.EXE", "printf 'abc\\td\\nnext'");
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
  WriteScript(
      Cwd() + "/PKZIP.EXE",
      "i=1\nwhile [ $i -le 20 ]; do printf 'adding: FILE%d.NDX\\r\\n' $i; i=$((i+1)); done\n"
      "printf '%080d' 0 >&2");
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

TEST_F(ChildRunnerTest, ProgramThatCannotBeStartedGivesItsDosCode) {
  WriteFile(Cwd() + "/PLAIN.EXE", "not a program");
  ::chmod((Cwd() + "/PLAIN.EXE").c_str(), 0644);
  std::filesystem::create_directory(Cwd() + "/SUB");
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {
      {"NOSUCH.EXE", 2},
      {PathDir() + "/NOSUCH.EXE", 2},
      {"PLAIN.EXE", 5},
      {"SUB", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.path), c.code) << c.path;
}

// A path without a directory names the file in this process's current
// directory, whatever directory the child runs in: a file of that name in
// the child's directory is never run.
TEST_F(ChildRunnerTest, ProgramPathCountsFromTheCurrentDirectory) {
  std::filesystem::create_directory(Cwd() + "/TARGET");
  WriteScript(Cwd() + "/PKZIP.EXE", RecorderBody());
  const std::string planted_mark = Root() + "/planted-ran";
  WriteScript(Cwd() + "/TARGET/PKZIP.EXE", "touch '" + planted_mark + "'");
  ASSERT_EQ(RunWithSwap("PKZIP.EXE", "-x", "TARGET", {6, 9, 74, 19}, 0x4F), 0);
  EXPECT_EQ(ChildExitCode(), 0);
  EXPECT_EQ(RecordedArgs(), std::vector<std::string>{"-x"});
  EXPECT_EQ(RecordedPwd(), std::filesystem::canonical(Cwd() + "/TARGET").string());
  EXPECT_FALSE(std::filesystem::exists(planted_mark));
}

TEST_F(ChildRunnerTest, ExitCodeWord) {
  struct Case {
    std::string body;
    int exit_code;
  };
  const Case cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 0x100 | SIGTERM},
      {"kill -KILL $$", 0x100 | SIGKILL},
  };
  for (const Case& c : cases) {
    WriteScript(Cwd() + "/CHILD.EXE", c.body);
    ASSERT_EQ(Run("CHILD.EXE"), 0) << c.body;
    EXPECT_EQ(ChildExitCode(), c.exit_code) << c.body;
  }
}

// A name found case-blind is run under its name on disk; the words of the
// command line arrive split at blanks, none interpreted by a shell.
TEST_F(ChildRunnerTest, CaseBlindNameAndExactWords) {
  WriteScript(PathDir() + "/pkzip.exe", RecorderBody());
  ASSERT_EQ(Run(PathDir() + "/PKZIP.EXE", "  -x  a;b $(echo no) *.* `id` 'q' "), 0);
  EXPECT_EQ(ChildExitCode(), 0);
  const std::vector<std::string> expected = {"-x", "a;b", "$(echo", "no)", "*.*", "`id`", "'q'"};
  EXPECT_EQ(RecordedArgs(), expected);
}

// A grandchild that keeps the pipe open does not keep the run waiting.
TEST_F(ChildRunnerTest, GrandchildHoldingThePipeDoesNotHang) {
  screen::OpenWindow(screen::WindowId::kCompression);
  const std::string pid_file = Root() + "/grandchild.pid";
  WriteScript(Cwd() + "/PKZIP.EXE", "/bin/sleep 300 &\necho $! > '" + pid_file + "'\necho done");
  ASSERT_EQ(Run("PKZIP.EXE"), 0);
  EXPECT_EQ(ChildExitCode(), 0);
  EXPECT_EQ(ScreenText(9, 6, 9), "done") << ScreenText(9, 6, 74) << ScreenText(10, 6, 74);
  const int pid = std::atoi(ReadFile(pid_file).c_str());
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
}

// The interrupt key reaches the whole terminal's process group; while the
// child runs it must end only the child, and afterwards act as before.
TEST_F(ChildRunnerTest, InterruptWhileTheChildRunsSparesTheProgram) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
  WriteScript(Cwd() + "/PKZIP.EXE", "kill -INT $PPID\nkill -INT $$");
  ASSERT_EQ(Run("PKZIP.EXE"), 0);
  EXPECT_EQ(ChildExitCode(), 0x100 | SIGINT);
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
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
