#include "archiver/find_program.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::SameHostPath;
using testsupport::ScopedEnv;
using testsupport::WriteFakeProgram;

class FindProgramTest : public ArchiverTest {};

TEST_F(FindProgramTest, EmptyNameIsNotFound) {
  const FoundProgram p = FindProgram("");
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.path, "");
}

// The current directory before the program's own directory before PATH;
// each found by its absolute path, the current directory's too.
TEST_F(FindProgramTest, SearchOrder) {
  for (const std::string& dir : {Cwd(), OwnDir(), PathDir()})
    WriteFakeProgram(dir + "/PKZIP.EXE", {});
  FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_PRED2(SameHostPath, p.path, Cwd() + "/PKZIP.EXE");

  std::filesystem::remove(Cwd() + "/PKZIP.EXE");
  p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_PRED2(SameHostPath, p.path, OwnDir() + "/PKZIP.EXE");

  std::filesystem::remove(OwnDir() + "/PKZIP.EXE");
  p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_PRED2(SameHostPath, p.path, PathDir() + "/PKZIP.EXE");
}

TEST_F(FindProgramTest, PathElementsLeftToRightEmptyOnesPassedOver) {
  const std::string a = Root() + "/a", b = Root() + "/b/";
  std::filesystem::create_directory(a);
  std::filesystem::create_directory(b);
  WriteFakeProgram(b + "PKZIP.EXE", {});
  // The host's list separator (':', or ';' on Windows, whose paths hold ':').
  const std::string sep = testsupport::kPosixHost ? ":" : ";";
  struct Case {
    std::string path_var;
    std::string expected;
  };
  const Case cases[] = {
      {a + sep + sep + b, b + "PKZIP.EXE"},  // a has none, the empty element is passed over
      {sep + sep + b + sep, b + "PKZIP.EXE"},
      {Root() + "/missing" + sep + a, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv path("PATH", c.path_var);
    const FoundProgram p = FindProgram("PKZIP.EXE");
    EXPECT_EQ(p.found, !c.expected.empty()) << c.path_var;
    if (c.expected.empty()) {
      EXPECT_EQ(p.path, "PKZIP.EXE") << c.path_var;
    } else {
      EXPECT_PRED2(SameHostPath, p.path, c.expected) << c.path_var;
    }
  }
  // The first element that holds the file wins.
  WriteFakeProgram(a + "/PKZIP.EXE", {});
  ScopedEnv path("PATH", a + sep + b);
  EXPECT_PRED2(SameHostPath, FindProgram("PKZIP.EXE").path, a + "/PKZIP.EXE");
}

// Found case-blind, and named as the file on disk is.
TEST_F(FindProgramTest, ExistenceIsCaseBlind) {
  WriteFakeProgram(PathDir() + "/pkzip.exe", {});
  const FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_PRED2(SameHostPath, p.path, PathDir() + "/pkzip.exe");
  // Named as on disk on every host, case-blind paths or not.
  EXPECT_TRUE(p.path.ends_with("pkzip.exe")) << p.path;
}

// A relative PATH element is taken from the current directory, and the file
// found named absolutely, so it stays the same file after a change of
// directory.
TEST_F(FindProgramTest, RelativePathElementGivesAnAbsolutePath) {
  std::filesystem::create_directory(Cwd() + "/bin");
  WriteFakeProgram(Cwd() + "/bin/PKZIP.EXE", {});
  ScopedEnv path("PATH", "bin");
  EXPECT_PRED2(SameHostPath, FindProgram("PKZIP.EXE").path, Cwd() + "/bin/PKZIP.EXE");
}

// A candidate that is no plain executable file, a directory of the name,
// is passed over with a line saying so, and the search goes on: the one in
// PATH is found. (Candidates unfit for their owner, mode or link are in
// find_program_posix_test.cpp.)
TEST_F(FindProgramTest, UnfitCandidatesArePassedOver) {
  WriteFakeProgram(PathDir() + "/PKZIP.EXE", {});
  ExpectPassedOver([](const std::string& f) { std::filesystem::create_directory(f); },
                   "passed over: not a plain executable file");
}

TEST_F(FindProgramTest, DirectoryOfThatNameDoesNotCount) {
  std::filesystem::create_directory(Cwd() + "/PKZIP.EXE");
  std::filesystem::create_directory(OwnDir() + "/PKZIP.EXE");
  FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.path, "PKZIP.EXE");

  WriteFakeProgram(PathDir() + "/PKZIP.EXE", {});
  p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_PRED2(SameHostPath, p.path, PathDir() + "/PKZIP.EXE");
}

}  // namespace
}  // namespace archiver
