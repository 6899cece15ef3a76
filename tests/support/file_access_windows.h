// Access lists of test files on Windows, set and read back by the tests.
#pragma once

#include <string>

namespace testsupport {

// Replaces the file's access list by full control for the running user and
// `rights` for the SID (string form); with a null sid the file gets no
// access list at all. Fails the test when the host refuses.
void SetFileAccess(const std::string& path, const wchar_t* sid, unsigned long rights);

// Whether the file's access list grants anything to the SID: a host may keep
// only part of an access list (wine keeps what POSIX file modes can say).
bool FileAccessHolds(const std::string& path, const wchar_t* sid);

}  // namespace testsupport
