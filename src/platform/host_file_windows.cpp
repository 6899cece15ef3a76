// The Windows half of the host's open files: handles from CreateFileW that
// deny nothing to other programs (reading, writing and deleting shared),
// reads and writes at an offset, LockFileEx for the byte-range lock.
#include <windows.h>

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/host_file.h"
#include "platform/windows_host.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One transfer at most, well inside a DWORD.
constexpr std::size_t kMaxTransfer = 1u << 30;

HANDLE Handle(HostFile file) {
  return reinterpret_cast<HANDLE>(file);
}

HostFile FromHandle(HANDLE handle) {
  return reinterpret_cast<HostFile>(handle);
}

OVERLAPPED AtOffset(std::uint64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

// Only a file on a disk is a file of the board: a device name (NUL, CON,
// COM1) opens a device on Windows, which the program must never read or
// write as a file.
bool IsDiskFile(HANDLE handle) {
  return ::GetFileType(handle) == FILE_TYPE_DISK;
}

// A link in the Windows sense: a symbolic link or a junction (a name
// surrogate); other reparse points (deduplicated or cloud files) are plain
// files to their users.
bool IsLinkHandle(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    return false;
  }
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsReparseTagNameSurrogate(info.ReparseTag);
}

}  // namespace

int HostOpenFile(const std::string& host_path, HostOpen how, HostFile& file) {
  const std::wstring wide = WidePath(host_path);
  // OPEN_ALWAYS and then the size cut to 0, not CREATE_ALWAYS, which would
  // refuse a hidden or system file and change its attributes.
  const DWORD disposition = how == HostOpen::kCreate ? OPEN_ALWAYS : OPEN_EXISTING;
  HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return DosErrorFromWin32(::GetLastError());
  if (!IsDiskFile(h)) {
    ::CloseHandle(h);
    return kDosAccessDenied;
  }
  if (how == HostOpen::kCreate) {
    FILE_END_OF_FILE_INFO end{};
    if (!::SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end)) {
      const DWORD err = ::GetLastError();
      ::CloseHandle(h);
      return DosErrorFromWin32(err);
    }
  }
  file = FromHandle(h);
  return kDosOk;
}

int HostOpenOutput(const std::string& host_path, bool append, HostFile& file, std::uint64_t& size) {
  const std::wstring wide = WidePath(host_path);
  // The file written is always a plain file of this program's own: an entry
  // of the name that is anything else (a link, dangling or not, a directory)
  // is refused with access denied, never written through. A new file is
  // created exclusively (CREATE_NEW follows no link), so nothing put in the
  // old one's place meanwhile is written either.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return kDosAccessDenied;
  if (!append && exists && !::DeleteFileW(wide.c_str()) &&
      ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return DosErrorFromWin32(::GetLastError());
  }
  // Appending: FILE_APPEND_DATA alone makes every write go to the end.
  const DWORD access = append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE;
  HANDLE h =
      ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, append ? OPEN_ALWAYS : CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return DosErrorFromWin32(::GetLastError());
  // A file appended to must still be the one this program made: a plain
  // file with this one name, not another name put in its place for a file
  // elsewhere.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsDiskFile(h) || IsLinkHandle(h) || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (append && info.nNumberOfLinks != 1)) {
    ::CloseHandle(h);
    return kDosAccessDenied;
  }
  file = FromHandle(h);
  size = append ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow : 0;
  return kDosOk;
}

int HostOpenInput(const std::string& host_path, HostFile& file, std::uint64_t& size) {
  HANDLE h =
      ::CreateFileW(WidePath(host_path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return DosErrorFromWin32(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsDiskFile(h) || IsLinkHandle(h) || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(h);
    return kDosAccessDenied;
  }
  file = FromHandle(h);
  size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return kDosOk;
}

void HostCloseFile(HostFile file) {
  ::CloseHandle(Handle(file));
}

int HostCloseOutput(HostFile file) {
  return ::CloseHandle(Handle(file)) ? kDosOk : kDosWriteFailed;
}

int HostReadAt(HostFile file, void* out, std::size_t length, std::uint64_t offset,
               std::size_t& done) {
  OVERLAPPED ov = AtOffset(offset);
  DWORD n = 0;
  const auto wanted = static_cast<DWORD>(std::min(length, kMaxTransfer));
  if (!::ReadFile(Handle(file), out, wanted, &n, &ov)) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_HANDLE_EOF) return DosErrorFromWin32(err);
    n = 0;
  }
  done = n;
  return kDosOk;
}

int HostWriteAt(HostFile file, const void* bytes, std::size_t length, std::uint64_t offset) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < length) {
    OVERLAPPED ov = AtOffset(offset + done);
    DWORD n = 0;
    const auto wanted = static_cast<DWORD>(std::min(length - done, kMaxTransfer));
    if (!::WriteFile(Handle(file), p + done, wanted, &n, &ov) || n == 0) return kDosWriteFailed;
    done += n;
  }
  return kDosOk;
}

int HostWrite(HostFile file, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < length) {
    DWORD n = 0;
    const auto wanted = static_cast<DWORD>(std::min(length - done, kMaxTransfer));
    if (!::WriteFile(Handle(file), p + done, wanted, &n, nullptr) || n == 0) return kDosWriteFailed;
    done += n;
  }
  return kDosOk;
}

int HostFileSize(HostFile file, std::uint64_t& size) {
  LARGE_INTEGER li{};
  if (!::GetFileSizeEx(Handle(file), &li)) return DosErrorFromWin32(::GetLastError());
  size = static_cast<std::uint64_t>(li.QuadPart);
  return kDosOk;
}

int HostSyncData(HostFile file) {
  return ::FlushFileBuffers(Handle(file)) ? kDosOk : kDosWriteFailed;
}

int HostTruncate(HostFile file, std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFileInformationByHandle(Handle(file), FileEndOfFileInfo, &end, sizeof end)
             ? kDosOk
             : kDosWriteFailed;
}

int HostLockRange(HostFile file, bool lock, std::uint64_t offset, std::uint64_t length) {
  OVERLAPPED ov = AtOffset(offset);
  const auto low = static_cast<DWORD>(length & 0xFFFFFFFFu);
  const auto high = static_cast<DWORD>(length >> 32);
  const BOOL done =
      lock ? ::LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low,
                          high, &ov)
           : ::UnlockFileEx(Handle(file), 0, low, high, &ov);
  if (done) return kDosOk;
  // As a POSIX unlock of a range not held: nothing to do. (Windows says
  // ERROR_NOT_LOCKED, wine a lock violation.)
  if (!lock) return kDosOk;
  switch (const DWORD err = ::GetLastError()) {
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      return kDosLockViolation;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return kDosInvalidFunction;
    default:
      return DosErrorFromWin32(err);
  }
}

void HostKillProcess() {
  ::TerminateProcess(::GetCurrentProcess(), 137);
  ::ExitProcess(137);
}

}  // namespace platform
