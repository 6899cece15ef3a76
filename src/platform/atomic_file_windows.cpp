#define _CRT_RAND_S  // rand_s, the system's own random numbers

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/atomic_file.h"
#include "platform/windows_host.h"

namespace platform {

std::uint64_t AtomicFile::RandomName() {
  unsigned int high = 0, low = 0;
  if (rand_s(&high) == 0 && rand_s(&low) == 0)
    return (static_cast<std::uint64_t>(high) << 32) | low;
  // No random source: the time and the process still make a name another
  // user cannot count on; exclusive creation keeps it safe.
  return ::GetTickCount64() ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40);
}

int AtomicFile::Create(NameSource names) {
  if (!Prepared()) {
    errno = EINVAL;
    return -1;
  }
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    NameTemporary(names());
    // Exclusive creation never opens what is already there, a link included.
    int fd = -1;
    const errno_t e = _wsopen_s(&fd, WidePath(temp_).c_str(),
                                _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (e == 0) return fd;
    if (e != EEXIST) {
      errno = e;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool AtomicFile::Commit(int fd) {
  if (_commit(fd) != 0) {
    const int saved = errno;
    Discard(fd);
    errno = saved;
    return false;
  }
  if (_close(fd) != 0) {
    const int saved = errno;
    ::DeleteFileW(WidePath(temp_).c_str());
    errno = saved;
    return false;
  }
  // Replaces the file in one step, the rename written through to the disk.
  if (!::MoveFileExW(WidePath(temp_).c_str(), WidePath(path_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Windows refuses a directory in the way as it refuses a file without
    // access; the sysop is told which it is.
    const DWORD attributes = ::GetFileAttributesW(WidePath(path_).c_str());
    const bool directory =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::DeleteFileW(WidePath(temp_).c_str());
    errno = directory ? EISDIR : EACCES;
    return false;
  }
  return true;
}

void AtomicFile::Discard(int fd) {
  _close(fd);
  ::DeleteFileW(WidePath(temp_).c_str());
}

long long BufferedFdWriter::WriteSome(int fd, const char* data, std::size_t size) {
  const unsigned piece = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _write(fd, data, piece);
}

}  // namespace platform
