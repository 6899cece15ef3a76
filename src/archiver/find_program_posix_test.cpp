// Candidates that only POSIX can make unfit: by their mode, their owner, or
// a symbolic link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "archiver/find_program.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::WriteFile;
using testsupport::WriteScript;

class FindProgramPosixTest : public testsupport::ArchiverTest {};

// A candidate that anyone but the running user could have put there or
// changed, or that is no plain executable file, is passed over with a line
// saying so, and the search goes on: the one in PATH is found.
TEST_F(FindProgramPosixTest, UnfitCandidatesArePassedOver) {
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
    SCOPED_TRACE(c.what);
    ExpectPassedOver(c.plant, c.line);
  }
}

// Nothing fit anywhere: not found, and the bare name kept.
TEST_F(FindProgramPosixTest, NothingFitIsNotFound) {
  WriteFile(Cwd() + "/PKZIP.EXE", "not executable");
  WriteScript(PathDir() + "/PKZIP.EXE", "exit 0");
  ::chmod((PathDir() + "/PKZIP.EXE").c_str(), 0757);
  const FoundProgram p = FindProgram("PKZIP.EXE");
  EXPECT_FALSE(p.found);
  EXPECT_EQ(p.path, "PKZIP.EXE");
}

}  // namespace
}  // namespace archiver
