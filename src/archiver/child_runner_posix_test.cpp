// Child runs that only POSIX shows: file modes, signals, and a grandchild
// left running with the pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include "archiver/child_runner.h"
#include "screen/screen.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ReadFile;
using testsupport::ScreenText;
using testsupport::WriteScript;

class ChildRunnerPosixTest : public testsupport::ArchiverTest {
 protected:
  int Run(const std::string& path) { return RunWithSwap(path, "", {}, {6, 9, 74, 19}, 0x4F); }
};

TEST_F(ChildRunnerPosixTest, ProgramThatMayNotBeRunGivesItsDosCode) {
  testsupport::WriteFile(Cwd() + "/PLAIN.EXE", "not a program");
  ::chmod((Cwd() + "/PLAIN.EXE").c_str(), 0644);
  EXPECT_EQ(Run("PLAIN.EXE"), 5);
}

TEST_F(ChildRunnerPosixTest, ExitCodeWordOfAChildEndedByASignal) {
  struct Case {
    std::string body;
    int exit_code;
  };
  const Case cases[] = {
      {"kill -TERM $$", 0x100 | SIGTERM},
      {"kill -KILL $$", 0x100 | SIGKILL},
  };
  for (const Case& c : cases) {
    WriteScript(Cwd() + "/CHILD.EXE", c.body);
    ASSERT_EQ(Run("CHILD.EXE"), 0) << c.body;
    EXPECT_EQ(ChildExitCode(), c.exit_code) << c.body;
  }
}

// A grandchild that keeps the pipe open does not keep the run waiting.
TEST_F(ChildRunnerPosixTest, GrandchildHoldingThePipeDoesNotHang) {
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
TEST_F(ChildRunnerPosixTest, InterruptWhileTheChildRunsSparesTheProgram) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
  WriteScript(Cwd() + "/PKZIP.EXE", "kill -INT $PPID\nkill -INT $$");
  ASSERT_EQ(Run("PKZIP.EXE"), 0);
  EXPECT_EQ(ChildExitCode(), 0x100 | SIGINT);
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace archiver
