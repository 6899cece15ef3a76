#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr char kTempPrefix[] = ".deskmail-";
constexpr char kTempSuffix[] = ".tmp";
constexpr int kNameTries = 16;

// Appends text at out[at], returning the new end.
std::size_t Append(char* out, std::size_t at, const char* text, std::size_t size) {
  std::memcpy(out + at, text, size);
  return at + size;
}

}  // namespace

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

bool AtomicFile::Prepare(std::string_view host_path) {
  path_length_ = dir_length_ = 0;
  if (host_path.empty() || host_path.size() >= kMaxPath || host_path.back() == '/') return false;
  if (host_path.find('\0') != std::string_view::npos) return false;
  std::memcpy(path_, host_path.data(), host_path.size());
  path_[host_path.size()] = '\0';
  path_length_ = host_path.size();
  const std::size_t slash = host_path.rfind('/');
  dir_length_ = slash == std::string_view::npos ? 0 : slash + 1;
  return true;
}

int AtomicFile::Create(NameSource names) {
  if (!Prepared()) {
    errno = EINVAL;
    return -1;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::size_t at = Append(temp_, 0, path_, dir_length_);
    at = Append(temp_, at, kTempPrefix, sizeof kTempPrefix - 1);
    std::uint64_t value = names();
    for (int i = 0; i < 16; ++i, value >>= 4) temp_[at++] = kHex[value & 0xF];
    at = Append(temp_, at, kTempSuffix, sizeof kTempSuffix - 1);
    temp_[at] = '\0';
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
  std::size_t at = dir_length_ == 0 ? Append(dir, 0, ".", 1) : Append(dir, 0, path_, dir_length_);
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

void BufferedFdWriter::Put(std::string_view bytes) {
  if (error_ != 0) return;
  if (bytes.size() > kBufferSize - used_) {
    WriteOut(buffer_, used_);
    used_ = 0;
    if (bytes.size() >= kBufferSize) {
      WriteOut(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

bool BufferedFdWriter::Flush() {
  WriteOut(buffer_, used_);
  used_ = 0;
  return error_ == 0;
}

void BufferedFdWriter::WriteOut(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else if (n == 0) {
      error_ = EIO;
    } else {
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
}

}  // namespace platform
