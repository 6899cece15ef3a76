// Who may change a program file, from its access list: what the running
// user and the machine's own accounts hold is fit; a change right granted to
// anyone else, or no access list at all, passes the file over.
#include "platform/program_access_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/windows_host.h"
#include "support/file_access_windows.h"
#include "support/run_program.h"

namespace platform {
namespace {

ProgramFitness FitnessOf(const std::string& path) {
  HANDLE h = ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
  const ProgramFitness fitness = ProgramAccessFitness(h);
  ::CloseHandle(h);
  return fitness;
}

TEST(ProgramAccessTest, ChangeRightsOfOthersPassTheFileOver) {
  struct Case {
    const char* what;
    const wchar_t* sid;  // granted the rights beside the running user
    DWORD rights;
    ProgramFitness want;
  };
  const Case cases[] = {
      {"everyone may read and run it", L"S-1-1-0", GENERIC_READ | GENERIC_EXECUTE,
       ProgramFitness::kFit},
      {"the administrators may change it", L"S-1-5-32-544", GENERIC_ALL, ProgramFitness::kFit},
      {"the system may change it", L"S-1-5-18", GENERIC_ALL, ProgramFitness::kFit},
      {"everyone may write it", L"S-1-1-0", GENERIC_WRITE, ProgramFitness::kWritableByOthers},
      {"signed-in users may modify it", L"S-1-5-11", FILE_GENERIC_WRITE | FILE_GENERIC_READ,
       ProgramFitness::kWritableByOthers},
      {"users may append to it", L"S-1-5-32-545", FILE_APPEND_DATA,
       ProgramFitness::kWritableByOthers},
      {"users may change its access list", L"S-1-5-32-545", WRITE_DAC,
       ProgramFitness::kWritableByOthers},
      {"no access list at all", nullptr, 0, ProgramFitness::kWritableByOthers},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    const std::string file = dir / "PKZIP.EXE";
    testsupport::WriteFile(file, "MZ");
    testsupport::SetFileAccess(file, c.sid, c.rights);
    if (c.sid != nullptr && !testsupport::FileAccessHolds(file, c.sid)) {
      // Not kept by this host (wine keeps no group's grant): nothing to see.
      RecordProperty(std::string("not kept: ") + c.what, "skipped");
    } else {
      EXPECT_EQ(FitnessOf(file), c.want) << c.what;
    }
    // Full control back for the running user, so that the file can go.
    testsupport::SetFileAccess(file, L"S-1-5-18", GENERIC_ALL);
    std::filesystem::remove(file);
  }
}

}  // namespace
}  // namespace platform
