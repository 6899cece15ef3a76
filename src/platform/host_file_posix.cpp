// The POSIX half of the host's open files: descriptors, pread and pwrite,
// open-file-description locks.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/host_file.h"

namespace platform {
namespace {

int Fd(HostFile file) {
  return static_cast<int>(file);
}

}  // namespace

int HostOpenFile(const std::string& host_path, HostOpen how, HostFile& file) {
  const int flags = how == HostOpen::kCreate ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR;
  // Opened for writing, a directory fails with EISDIR: access denied, as on
  // DOS.
  const int fd = ::open(host_path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return DosOpenError(host_path, errno);
  file = fd;
  return kDosOk;
}

int HostOpenOutput(const std::string& host_path, bool append, HostFile& file, std::uint64_t& size) {
  // The file written is always a plain file of this program's own: an
  // entry of the name that is anything else (a link, dangling or not, a
  // directory, a device, a pipe) is refused with access denied, never written
  // through. A new file is made with exclusive creation, which follows no
  // link, so nothing put in the old one's place meanwhile is written either.
  struct stat st;
  const bool exists = ::lstat(host_path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return kDosAccessDenied;
  int open_flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  if (append) {
    open_flags |= O_APPEND;
  } else {
    // Emptying an old file would reach every other name it has; a new one
    // has only this one.
    if (exists && ::unlink(host_path.c_str()) != 0 && errno != ENOENT)
      return DosOpenError(host_path, errno);
    open_flags |= O_EXCL;
  }
  const int fd = ::open(host_path.c_str(), open_flags, 0666);
  if (fd < 0) {
    return errno == EEXIST || errno == ELOOP ? kDosAccessDenied : DosOpenError(host_path, errno);
  }
  // A file appended to must still be the one this program made: a plain
  // file with this one name, not another name put in its place for a file
  // elsewhere.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (append && st.st_nlink != 1)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  file = fd;
  size = append ? static_cast<std::uint64_t>(st.st_size) : 0;
  return kDosOk;
}

int HostOpenInput(const std::string& host_path, HostFile& file, std::uint64_t& size) {
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP ? kDosAccessDenied : DosOpenError(host_path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  file = fd;
  size = static_cast<std::uint64_t>(st.st_size);
  return kDosOk;
}

void HostCloseFile(HostFile file) {
  ::close(Fd(file));
}

int HostCloseOutput(HostFile file) {
  return ::close(Fd(file)) == 0 ? kDosOk : kDosWriteFailed;
}

int HostReadAt(HostFile file, void* out, std::size_t length, std::uint64_t offset,
               std::size_t& done) {
  for (;;) {
    const ssize_t n = ::pread(Fd(file), out, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DosErrorFromErrno(errno);
    done = static_cast<std::size_t>(n);
    return kDosOk;
  }
}

int HostWriteAt(HostFile file, const void* bytes, std::size_t length, std::uint64_t offset) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pwrite(Fd(file), p + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kDosWriteFailed;
    done += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int HostWrite(HostFile file, const void* bytes, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(Fd(file), p + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kDosWriteFailed;
    done += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int HostFileSize(HostFile file, std::uint64_t& size) {
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) return DosErrorFromErrno(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return kDosOk;
}

int HostSyncData(HostFile file) {
  while (::fdatasync(Fd(file)) != 0) {
    if (errno != EINTR) return kDosWriteFailed;
  }
  return kDosOk;
}

int HostTruncate(HostFile file, std::uint64_t size) {
  while (::ftruncate(Fd(file), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return kDosWriteFailed;
  }
  return kDosOk;
}

int HostLockRange(HostFile file, bool lock, std::uint64_t offset, std::uint64_t length) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = lock ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  if (::fcntl(Fd(file), F_OFD_SETLK, &fl) == 0) return kDosOk;
  switch (errno) {
    case EAGAIN:
    case EACCES:
      return kDosLockViolation;
    case ENOLCK:
    case EINVAL:
    case EOPNOTSUPP:
      return kDosInvalidFunction;
    default:
      return DosErrorFromErrno(errno);
  }
}

void HostKillProcess() {
  ::kill(::getpid(), SIGKILL);
  std::_Exit(137);
}

}  // namespace platform
