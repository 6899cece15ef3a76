#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"

namespace platform {

std::uint64_t AtomicFile::RandomName() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value))
    return value;
  // No entropy yet (very early boot): the time and the process still make a
  // name another user cannot count on; exclusive creation keeps it safe.
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return (static_cast<std::uint64_t>(ts.tv_nsec) << 20) ^ static_cast<std::uint64_t>(ts.tv_sec) ^
         (static_cast<std::uint64_t>(::getpid()) << 44);
}

int AtomicFile::Create(NameSource names) {
  if (!Prepared()) {
    errno = EINVAL;
    return -1;
  }
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    NameTemporary(names());
    const int fd = ::open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool AtomicFile::Commit(int fd) {
  if (::fsync(fd) != 0) {
    const int saved = errno;
    Discard(fd);
    errno = saved;
    return false;
  }
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temp_);
    errno = saved;
    return false;
  }
  if (::rename(temp_, path_) != 0) {
    const int saved = errno;
    ::unlink(temp_);
    errno = saved;
    return false;
  }
  // The rename itself reaches the disk with the directory.
  char dir[kMaxPath];
  const std::size_t at = dir_length_ == 0 ? 1 : dir_length_;
  std::memcpy(dir, dir_length_ == 0 ? "." : path_, at);
  dir[at] = '\0';
  const int dir_fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

void AtomicFile::Discard(int fd) {
  ::close(fd);
  ::unlink(temp_);
}

long long BufferedFdWriter::WriteSome(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

}  // namespace platform
