#include "archiver/find_program.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::ScopedEnv;
using testsupport::WriteScript;

class FindProgramTest : public ArchiverTest {};

TEST_F(FindProgramTest, EmptyNameIsNotFound) {
  const FoundProgram p = FindProgram("");
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.path, "");
}

// The current directory before the program's own directory before PATH.
TEST_F(FindProgramTest, SearchOrder) {
  for (const std::string& dir : {Cwd(), OwnDir(), PathDir()})
    WriteScript(dir + "/PKZIP.EXE", "exit 0");
  FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.path, "PKZIP.EXE");

  std::filesystem::remove(Cwd() + "/PKZIP.EXE");
  p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.path, OwnDir() + "/PKZIP.EXE");

  std::filesystem::remove(OwnDir() + "/PKZIP.EXE");
  p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.path, PathDir() + "/PKZIP.EXE");
}

TEST_F(FindProgramTest, PathElementsLeftToRightEmptyOnesPassedOver) {
  const std::string a = Root() + "/a", b = Root() + "/b/";
  std::filesystem::create_directory(a);
  std::filesystem::create_directory(b);
  WriteScript(b + "PKZIP.EXE", "exit 0");
  struct Case {
    std::string path_var;
    std::string expected;
  };
  const Case cases[] = {
      {a + "::" + b, b + "PKZIP.EXE"},  // a has none, the empty element is passed over
      {"::" + b + ":", b + "PKZIP.EXE"},
      {Root() + "/missing:" + a, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv path("PATH", c.path_var);
    const FoundProgram p = FindProgram("PKZIP.EXE");
    EXPECT_EQ(p.found, !c.expected.empty()) << c.path_var;
    EXPECT_EQ(p.path, c.expected.empty() ? "PKZIP.EXE" : c.expected) << c.path_var;
  }
  // The first element that holds the file wins.
  WriteScript(a + "/PKZIP.EXE", "exit 0");
  ScopedEnv path("PATH", a + ":" + b);
  EXPECT_EQ(FindProgram("PKZIP.EXE").path, a + "/PKZIP.EXE");
}

TEST_F(FindProgramTest, ExistenceIsCaseBlind) {
  WriteScript(PathDir() + "/pkzip.exe", "exit 0");
  const FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.path, PathDir() + "/PKZIP.EXE");
}

TEST_F(FindProgramTest, DirectoryOfThatNameDoesNotCount) {
  std::filesystem::create_directory(Cwd() + "/PKZIP.EXE");
  std::filesystem::create_directory(OwnDir() + "/PKZIP.EXE");
  FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.path, "PKZIP.EXE");

  WriteScript(PathDir() + "/PKZIP.EXE", "exit 0");
  p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.path, PathDir() + "/PKZIP.EXE");
}

}  // namespace
}  // namespace archiver
