#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "archiver/find_program.h"
#include "support/archiver_env.h"
#include "support/file_access_windows.h"
#include "support/run_program.h"

namespace archiver {
namespace {

// PATH on Windows is a list separated by ';': its elements hold drive
// letters and their ':', which must not split it.
TEST(FindProgramWindowsTest, PathElementsWithDriveLetters) {
  testsupport::TempDir cwd, own;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  SetOwnDirectoryForTesting(own.path());
  std::filesystem::create_directory(cwd / "BIN");
  testsupport::WriteFile(cwd / "BIN/PKZIP.EXE", "MZ");
  {
    // Split at ':', the list would give "C" and "\\nowhere;BIN".
    const testsupport::ScopedEnv path("PATH", "C:\\nowhere;;BIN");
    const FoundProgram p = FindProgram("PKZIP.EXE");
    EXPECT_TRUE(p.found);
    EXPECT_TRUE(p.path.ends_with("PKZIP.EXE")) << p.path;
  }
  SetOwnDirectoryForTesting("");
  std::filesystem::current_path(saved);
}

// A packer that every user may change is passed over with its reason, and
// the search goes on to the next place.
using FindProgramAccessTest = testsupport::ArchiverTest;

TEST_F(FindProgramAccessTest, ProgramOthersMayChangeIsPassedOver) {
  testsupport::WriteFile(PathDir() + "/PKZIP.EXE", "MZ");
  ExpectPassedOver(
      [](const std::string& candidate) {
        testsupport::WriteFile(candidate, "MZ");
        testsupport::SetFileAccess(candidate, L"S-1-1-0", GENERIC_WRITE);
      },
      "passed over: writable by others than its owner");
}

}  // namespace
}  // namespace archiver
