// The temporary files on Windows: created new (CREATE_NEW follows no link
// and fails on any existing entry) with reading, writing and deleting
// shared, so that a console control event (Ctrl-C, Ctrl-Break, the console
// closed) can remove one still open; renamed without replacing by MoveFileExW
// without MOVEFILE_REPLACE_EXISTING; stale ones found by their process id.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "host_calls.h"
#include "platform/windows_host.h"
#include "platform/write_fault.h"
#include "temporary_file.h"
#include "temporary_file_names.h"

namespace archivers {
namespace {

// Runs on a thread of its own: removes the temporary (its name goes at
// once; the file itself once the process closes it), then lets the default
// handling end the process as the event would have.
BOOL WINAPI RemoveOnControlEvent(DWORD) {
  if (const char* path = TakeInterruptPath()) ::DeleteFileW(platform::WidePath(path).c_str());
  return FALSE;
}

// Whether a process of that id runs on this host; one that cannot be looked
// at (another user's) counts as running.
bool ProcessAlive(long long pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFll) return true;
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
}

}  // namespace

void PrepareTemporaryFiles() {
  platform::ReadWriteFaultsFrom("DESKMAIL_FAULT_ARCHIVER_WRITE");
  ::SetConsoleCtrlHandler(RemoveOnControlEvent, TRUE);
}

int CreateTemporary(const std::string& dir, std::string_view program, std::string& path) {
  for (int count = 0; count < 100; ++count) {
    path = dir + "/" + TemporaryName(program, ::GetCurrentProcessId(), count);
    SetInterruptPath(path);
    HANDLE h = ::CreateFileW(platform::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
      if (fd >= 0) return fd;
      ::CloseHandle(h);
      RemoveFile(path);
      ForgetTemporary();
      errno = EMFILE;
      return -1;
    }
    ForgetTemporary();
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      errno = error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool RenameWithoutReplacing(const std::string& temp_path, const std::string& path) {
  if (::MoveFileExW(platform::WidePath(temp_path).c_str(), platform::WidePath(path).c_str(),
                    MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  const DWORD error = ::GetLastError();
  errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EACCES;
  return false;
}

bool SyncFile(int fd) {
  // The temporary's handle was opened for writing, which FlushFileBuffers needs.
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (::FlushFileBuffers(h)) return true;
  errno = EIO;
  return false;
}

void RemoveStaleTemporaries(const std::string& dir, std::string_view program) {
  for (const std::string& name : NamesIn(dir)) {
    const long long pid = PidOfTemporary(name, program);
    if (pid == 0 || ProcessAlive(pid)) continue;
    // Only a plain file, by its own name: a link is neither followed nor removed.
    const std::string path = dir + "/" + name;
    if (EntryKindOf(path) != EntryKind::kPlainFile) continue;
    if (RemoveFile(path)) std::printf("  Removed %s, left by an interrupted run\n", name.c_str());
  }
}

}  // namespace archivers
