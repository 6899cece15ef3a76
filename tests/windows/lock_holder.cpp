// Another node of the board, for the Windows lock tests: holds byte 407 of
// a file with LockFileEx, as a board under NTVDM, DOSBox-X or vDos does,
// says so with one "L" on standard output (or "E" when it cannot), and lets
// go when it ends: after MS milliseconds, or when its standard input ends
// (MS 0).
//
// Usage: deskmail_lock_holder FILE MS
#include <windows.h>

#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD n = 0;
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED at{};
  at.Offset = 407;
  if (file == INVALID_HANDLE_VALUE ||
      !::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    ::WriteFile(out, "E", 1, &n, nullptr);
    return 1;
  }
  ::WriteFile(out, "L", 1, &n, nullptr);
  const unsigned long ms = std::wcstoul(argv[2], nullptr, 10);
  if (ms > 0) {
    ::Sleep(ms);
  } else {
    char c = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n == 1) {
    }
  }
  return 0;  // the lock goes with the process
}
