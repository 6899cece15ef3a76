// The tests' fake child program: a copy of the built stand-in with a plan
// appended does what the plan says, with the arguments it is run with, and
// nothing more.
#include "support/fake_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using testsupport::FakeStep;
namespace fake = testsupport::fake;

class FakeProgramTest : public ::testing::Test {
 protected:
  testsupport::ProgramResult RunFake(const std::vector<FakeStep>& plan,
                                     const std::vector<std::string>& args) {
    testsupport::WriteFakeProgram(program_, plan);
    return testsupport::Run({program_, args, {}, {}, dir_.path(), ""});
  }

  testsupport::TempDir dir_;
  const std::string program_ = dir_ / "PKZIP.EXE";
};

// Output and exit codes: bytes exactly as given (a lone line feed, a tab, a
// backslash, a byte above 127), standard error after standard output in the
// order written, and a plan's end exiting 0.
TEST_F(FakeProgramTest, OutputAndExitCode) {
  struct Case {
    const char* what;
    std::vector<FakeStep> plan;
    std::string output;
    int exit_code;
  };
  const Case cases[] = {
      {"empty plan", {}, "", 0},
      {"bytes as they are", {fake::Out("abc\td\nnext\\\r\n\x84")}, "abc\td\nnext\\\r\n\x84", 0},
      {"both streams in order",
       {fake::Out("adding: A\r\n"), fake::Err("000"), fake::Out("B")},
       "adding: A\r\n000B",
       0},
      {"exit code", {fake::Out("oops\n"), fake::Exit(3)}, "oops\n", 3},
      {"nothing after the exit", {fake::Exit(2), fake::Out("late")}, "", 2},
  };
  for (const Case& c : cases) {
    const testsupport::ProgramResult result = RunFake(c.plan, {"-x"});
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what;
  }
}

// File steps: the arguments and the working directory recorded, "$N" taken
// as argument N, a file made empty and one copied byte for byte.
TEST_F(FakeProgramTest, FileStepsTakeTheArguments) {
  testsupport::WriteFile(dir_ / "reply.src", std::string("a\0b\r\n", 5));
  testsupport::WriteFile(dir_ / "OLD.QWK", "old bytes");
  std::filesystem::create_directory(dir_ / "DM.WRK");
  const testsupport::ProgramResult result =
      RunFake({fake::RecordArgs(dir_ / "args.txt"), fake::RecordPwd(dir_ / "pwd.txt"),
               fake::Touch("$2"), fake::Copy("reply.src", "DM.WRK/NORTHBBS.MSG")},
              {"-es", "OLD.QWK", "two words"});
  ASSERT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(testsupport::ReadFile(dir_ / "args.txt"), "-es\nOLD.QWK\ntwo words\n");
  EXPECT_EQ(testsupport::ReadFile(dir_ / "pwd.txt"),
            std::filesystem::canonical(dir_.path()).string() + "\n");
  EXPECT_EQ(testsupport::ReadFile(dir_ / "OLD.QWK"), "");
  EXPECT_EQ(testsupport::ReadFile(dir_ / "DM.WRK/NORTHBBS.MSG"), std::string("a\0b\r\n", 5));
}

// Another program run with the fake's arguments, its failure ending the
// fake with its code; bytes patched in place and a file cut.
TEST_F(FakeProgramTest, RunsAnotherProgramAndPatchesFiles) {
  const std::string inner = dir_ / "INNER.EXE";
  testsupport::WriteFakeProgram(inner, {fake::RecordArgs(dir_ / "inner.txt"), fake::Exit(3)});
  testsupport::WriteFile(dir_ / "data", "0123456789");
  const testsupport::ProgramResult failed =
      RunFake({fake::Patch("data", 2, std::string("\0Z", 2)), fake::Truncate("data", 5),
               fake::Run(inner, {"first", fake::kAllArgs}), fake::Touch("after")},
              {"-x", "two words"});
  EXPECT_EQ(failed.exit_code, 3) << failed.output;
  EXPECT_EQ(testsupport::ReadFile(dir_ / "inner.txt"), "first\n-x\ntwo words\n");
  EXPECT_EQ(testsupport::ReadFile(dir_ / "data"), std::string("01\0Z4", 5));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "after"));

  testsupport::WriteFakeProgram(inner, {fake::RecordArgs(dir_ / "inner.txt")});
  EXPECT_EQ(RunFake({fake::Run(inner, {fake::kArgsFromTheSecond}), fake::Write("w.txt", "a\tb\n"),
                     fake::Exit(4)},
                    {"1", "2", "3"})
                .exit_code,
            4);
  EXPECT_EQ(testsupport::ReadFile(dir_ / "inner.txt"), "2\n3\n");
  EXPECT_EQ(testsupport::ReadFile(dir_ / "w.txt"), "a\tb\n");
  const testsupport::ProgramResult missing = RunFake({fake::Run(dir_ / "NONE.EXE", {})}, {});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.output.find("cannot run"), std::string::npos) << missing.output;
}

// A step that cannot be carried out fails the program with a line, as a
// failing archiver would; the bare program, without a plan, runs nothing.
TEST_F(FakeProgramTest, FailuresAreReported) {
  const testsupport::ProgramResult missing =
      RunFake({fake::Copy("absent.src", "out"), fake::Touch("never")}, {});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.output.find("cannot read absent.src"), std::string::npos) << missing.output;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "never"));

  const testsupport::ProgramResult bare = testsupport::Run(
      {testsupport::BinPath("deskmail-fake-program"), {}, {}, {}, dir_.path(), ""});
  EXPECT_EQ(bare.exit_code, 125);
  EXPECT_NE(bare.output.find("no plan"), std::string::npos) << bare.output;
}

}  // namespace
