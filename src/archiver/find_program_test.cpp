#include "archiver/find_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "screen/screen.h"
#include "support/archiver_env.h"
#include "support/status_window.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::ScopedEnv;
using testsupport::WriteFile;
using testsupport::WriteScript;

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
    WriteScript(dir + "/PKZIP.EXE", "exit 0");
  FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.path, Cwd() + "/PKZIP.EXE");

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

// Found case-blind, and named as the file on disk is.
TEST_F(FindProgramTest, ExistenceIsCaseBlind) {
  WriteScript(PathDir() + "/pkzip.exe", "exit 0");
  const FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.path, PathDir() + "/pkzip.exe");
}

// A relative PATH element is taken from the current directory, and the file
// found named absolutely, so it stays the same file after a change of
// directory.
TEST_F(FindProgramTest, RelativePathElementGivesAnAbsolutePath) {
  std::filesystem::create_directory(Cwd() + "/bin");
  WriteScript(Cwd() + "/bin/PKZIP.EXE", "exit 0");
  ScopedEnv path("PATH", "bin");
  EXPECT_EQ(FindProgram("PKZIP.EXE").path, Cwd() + "/bin/PKZIP.EXE");
}

// A candidate that anyone but the running user could have put there or
// changed, or that is no plain executable file, is passed over with a line
// saying so, and the search goes on: the one in PATH is found.
TEST_F(FindProgramTest, UnfitCandidatesArePassedOver) {
  constexpr uid_t kOtherUser = 65534;
  const bool can_give_away = ::geteuid() == 0;  // only root may hand a file to another user
  WriteScript(PathDir() + "/PKZIP.EXE", "exit 0");
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> plant;
    const char* line;
    bool needs_root;
  };
  const Case cases[] = {
      {"not executable", [](const std::string& f) { WriteFile(f, "#!/bin/sh\nexit 0\n"); },
       "passed over: not a plain executable file", false},
      {"a directory", [](const std::string& f) { std::filesystem::create_directory(f); },
       "passed over: not a plain executable file", false},
      {"a dangling link",
       [](const std::string& f) { ASSERT_EQ(::symlink("/nonexistent/PKZIP.EXE", f.c_str()), 0); },
       "passed over: not a plain executable file", false},
      {"world-writable",
       [](const std::string& f) {
         WriteScript(f, "exit 0");
         ::chmod(f.c_str(), 0777);
       },
       "passed over: writable by others than its owner", false},
      {"group-writable",
       [](const std::string& f) {
         WriteScript(f, "exit 0");
         ::chmod(f.c_str(), 0775);
       },
       "passed over: writable by others than its owner", false},
      {"another user's",
       [](const std::string& f) {
         WriteScript(f, "exit 0");
         ASSERT_EQ(::chown(f.c_str(), kOtherUser, kOtherUser), 0);
       },
       "passed over: owned by another user", true},
      // Another user's link to a fit program: it could lead anywhere.
      {"another user's link",
       [this](const std::string& f) {
         ASSERT_EQ(::symlink((PathDir() + "/PKZIP.EXE").c_str(), f.c_str()), 0);
         ASSERT_EQ(::lchown(f.c_str(), kOtherUser, kOtherUser), 0);
       },
       "passed over: owned by another user", true},
  };
  for (const Case& c : cases) {
    if (c.needs_root && !can_give_away) continue;
    for (const std::string& dir : {Cwd(), OwnDir()}) {
      const std::string planted = dir + "/pkzip.exe";
      c.plant(planted);
      screen::ClearScreen();
      const FoundProgram p = FindProgram("PKZIP.EXE");
      EXPECT_TRUE(p.found) << c.what << " in " << dir;
      EXPECT_EQ(p.path, PathDir() + "/PKZIP.EXE") << c.what << " in " << dir;
      // The line wraps at the window's edge: its rows read as one.
      std::string status = testsupport::StatusWindowText();
      std::erase(status, '\n');
      EXPECT_NE(status.find(planted + " " + c.line), std::string::npos) << c.what << "\n" << status;
      std::filesystem::remove(planted);
    }
  }
}

// Nothing fit anywhere: not found, and the bare name kept.
TEST_F(FindProgramTest, NothingFitIsNotFound) {
  WriteFile(Cwd() + "/PKZIP.EXE", "not executable");
  WriteScript(PathDir() + "/PKZIP.EXE", "exit 0");
  ::chmod((PathDir() + "/PKZIP.EXE").c_str(), 0757);
  const FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.path, "PKZIP.EXE");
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
