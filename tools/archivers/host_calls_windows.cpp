// The archivers' host calls on Windows: wide-character calls on UTF-8 host
// paths, descriptors of the C run-time in binary mode over handles that
// share reading, writing and deleting with other programs.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "host_calls.h"
#include "platform/windows_host.h"

namespace archivers {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// errno for the last Windows error, for the callers' messages.
int ErrnoFromLastError() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return EACCES;
  }
}

// A symbolic link or a junction: a name that stands for another. Other
// reparse points (deduplicated or cloud files) are plain files to their users.
bool IsLink(const std::wstring& wide) {
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(wide.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         IsReparseTagNameSurrogate(found.dwReserved0);
}

// One transfer takes at most an unsigned int (a DWORD) of bytes.
unsigned Clamped(std::size_t length) {
  return length > (1u << 30) ? (1u << 30) : static_cast<unsigned>(length);
}

EntryKind KindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kDirectory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::kOther;
  return EntryKind::kPlainFile;
}

FileFacts FactsOfAttributes(DWORD attributes, DWORD size_high, DWORD size_low,
                            const FILETIME& written) {
  // FILETIME counts 100 ns from 1601; the Unix epoch lies 11644473600 s on.
  const std::uint64_t ticks = std::uint64_t{written.dwHighDateTime} << 32 | written.dwLowDateTime;
  return {std::uint64_t{size_high} << 32 | size_low,
          KindOfAttributes(attributes) == EntryKind::kPlainFile,
          (attributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0644u,
          static_cast<long long>(ticks / 10000000) - 11644473600ll};
}

// A handle on the entry itself or on what it leads to, for its attributes
// only; INVALID_HANDLE_VALUE when it cannot be had.
HANDLE OpenForAttributes(const std::string& path, bool follow) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return ::CreateFileW(platform::WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

}  // namespace

EntryKind EntryKindOf(const std::string& path) {
  const std::wstring wide = platform::WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    return EntryKind::kMissing;
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLink(wide)) {
    return EntryKind::kOther;
  }
  return KindOfAttributes(data.dwFileAttributes);
}

EntryKind TargetKindOf(const std::string& path) {
  HANDLE h = OpenForAttributes(path, true);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromLastError();
    return EntryKind::kMissing;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  const bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
  ::CloseHandle(h);
  if (!known || !disk) return EntryKind::kOther;
  return KindOfAttributes(info.dwFileAttributes);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  HANDLE h = OpenForAttributes(path, true);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(platform::WidePath(dir + "/*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(platform::Utf8FromWide(name));
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return names;
}

int OpenForReading(const std::string& path, bool follow) {
  const DWORD flags = follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE h = ::CreateFileW(platform::WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                           OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromLastError();
    return -1;
  }
  if (!follow) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        IsReparseTagNameSurrogate(tag.ReparseTag)) {
      ::CloseHandle(h);
      errno = ELOOP;
      return -1;
    }
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) ::CloseHandle(h);
  return fd;
}

bool FactsOf(int fd, FileFacts& facts) {
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) {
    errno = ErrnoFromLastError();
    return false;
  }
  facts = FactsOfAttributes(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow,
                            info.ftLastWriteTime);
  facts.plain = facts.plain && ::GetFileType(h) == FILE_TYPE_DISK;
  return true;
}

bool EntryFactsOf(const std::string& path, FileFacts& facts) {
  const std::wstring wide = platform::WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    errno = ErrnoFromLastError();
    return false;
  }
  facts = FactsOfAttributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                            data.ftLastWriteTime);
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLink(wide)) facts.plain = false;
  return true;
}

bool KeepMode(int, unsigned) {
  return true;  // a new file's attributes are a plain file's, as the old one's were
}

long long Seek(int fd, long long offset, int whence) {
  return ::_lseeki64(fd, offset, whence);
}

long long ReadSome(int fd, void* bytes, std::size_t length) {
  return ::_read(fd, bytes, Clamped(length));
}

long long WriteSome(int fd, const void* bytes, std::size_t length) {
  return ::_write(fd, bytes, Clamped(length));
}

int CloseFile(int fd) {
  return ::_close(fd);
}

bool RemoveFile(const std::string& path) {
  if (::DeleteFileW(platform::WidePath(path).c_str())) return true;
  errno = ErrnoFromLastError();
  return false;
}

long long ReadAt(int fd, void* bytes, std::size_t length, std::uint64_t offset) {
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  if (!::ReadFile(h, bytes, Clamped(length), &done, &at)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = ErrnoFromLastError();
    return -1;
  }
  return done;
}

bool SyncPathToDisk(const std::string& path) {
  // FlushFileBuffers needs a handle with write access; a directory entry is
  // made durable by the file system's own journal.
  HANDLE h = ::CreateFileW(platform::WidePath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromLastError();
    return false;
  }
  const bool flushed = ::FlushFileBuffers(h) != 0;
  const int err = flushed ? 0 : ErrnoFromLastError();
  ::CloseHandle(h);
  errno = err;
  return flushed;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  if (::MoveFileExW(platform::WidePath(from).c_str(), platform::WidePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  errno = ErrnoFromLastError();
  return false;
}

std::uint64_t FreeBytes(int fd) {
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), 0);
  if (n == 0 || n >= path.size()) return UINT64_MAX;
  path.resize(n);
  const auto slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) path.resize(slash + 1);
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return UINT64_MAX;
  return available.QuadPart;
}

void PrepareStandardOutput() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // The Windows C run-time has no line buffering (it buffers fully instead):
  // unbuffered, each printf reaches the pipe whole and in order.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

}  // namespace archivers
