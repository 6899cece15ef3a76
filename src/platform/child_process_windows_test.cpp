// Children on Windows, run through the system's command interpreter: the
// output through the pipe with line ends as the child wrote them, the exit
// code, the working directory, an exception status as a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/child_process.h"
#include "support/run_program.h"

namespace platform {
namespace {

std::string Interpreter() {
  const char* root = std::getenv("SystemRoot");
  return std::string(root != nullptr ? root : "C:\\windows") + "\\system32\\cmd.exe";
}

struct Ran {
  ChildOutcome outcome;
  std::string output;
};

Ran RunInterpreter(const std::string& command, const std::string& work_dir = "") {
  Ran ran;
  ran.outcome = RunChild(Interpreter(), {"cmd.exe", "/c", command}, work_dir,
                         [&ran](std::string_view bytes) { ran.output += bytes; });
  return ran;
}

TEST(WindowsChildTest, OutputExitCodeAndDirectory) {
  const Ran echo = RunInterpreter("echo one& echo two& exit 3");
  EXPECT_EQ(echo.outcome.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(echo.outcome.exit_code, 3);
  // Each line ends once in CR LF: none doubled.
  EXPECT_EQ(echo.output, "one\r\ntwo\r\n");

  testsupport::TempDir dir;
  const Ran cd = RunInterpreter("cd", dir.path());
  EXPECT_EQ(cd.outcome.exit_code, 0);
  EXPECT_EQ(std::filesystem::path(cd.output.substr(0, cd.output.find('\r'))),
            std::filesystem::path(dir.path()));
}

// An exit status beyond a byte (an exception) is no success, whatever its
// low byte says.
TEST(WindowsChildTest, ExceptionStatusCountsAsEndedBySignal) {
  const Ran crashed = RunInterpreter("exit -1073741824");  // 0xC0000000: low byte 0
  EXPECT_EQ(crashed.outcome.kind, ChildOutcome::Kind::kSignalled);
}

TEST(WindowsChildTest, MissingProgramIsNotStarted) {
  testsupport::TempDir dir;
  const ChildOutcome missing = RunChild(dir / "NOPROG.EXE", {"NOPROG.EXE"}, "", {});
  EXPECT_EQ(missing.kind, ChildOutcome::Kind::kNotStarted);
  EXPECT_EQ(missing.start_error, 2);
  const ChildOutcome not_program = RunChild(dir.path(), {"X"}, "", {});
  EXPECT_EQ(not_program.kind, ChildOutcome::Kind::kNotStarted);
  EXPECT_NE(not_program.start_error, 0);
}

}  // namespace
}  // namespace platform
