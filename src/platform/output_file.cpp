#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/run_error.h"
#include "platform/write_fault.h"

namespace platform {

OutputFile::~OutputFile() {
  Close();
}

int OutputFile::OpenWith(std::string dos_path, int flags) {
  Close();
  dos_path_ = std::move(dos_path);
  const HostPath host = ResolveDosPath(dos_path_);
  if (host.error != 0) return host.error;
  // The file written is always a plain file of this program's own: an
  // entry of the name that is anything else (a link, dangling or not, a
  // directory, a device, a pipe) is refused with access denied, never written
  // through. A new file is made with exclusive creation, which follows no
  // link, so nothing put in the old one's place meanwhile is written either.
  struct stat st;
  const bool exists = ::lstat(host.path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return kDosAccessDenied;
  int open_flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  if ((flags & O_APPEND) != 0) {
    open_flags |= O_APPEND;
  } else {
    // Emptying an old file would reach every other name it has; a new one
    // has only this one.
    if (exists && ::unlink(host.path.c_str()) != 0 && errno != ENOENT)
      return DosOpenError(host.path, errno);
    open_flags |= O_EXCL;
  }
  const int fd = ::open(host.path.c_str(), open_flags, 0666);
  if (fd < 0) {
    return errno == EEXIST || errno == ELOOP ? kDosAccessDenied : DosOpenError(host.path, errno);
  }
  // A file appended to must still be the one this program made: a plain
  // file with this one name, not another name put in its place for a file
  // elsewhere.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ((flags & O_APPEND) != 0 && st.st_nlink != 1)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  NoteFileCreated(host.path);
  fd_ = fd;
  written_ = (flags & O_APPEND) != 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return kDosOk;
}

int OutputFile::Create(std::string dos_path) {
  return OpenWith(std::move(dos_path), 0);
}
int OutputFile::OpenForAppend(std::string dos_path) {
  return OpenWith(std::move(dos_path), O_APPEND);
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) RunTimeError(kDosFileNotOpen, dos_path_, "write to a file that is not open");
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes.begin(), bytes.end());
    Flush();
  } else {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  written_ += bytes.size();
}

void OutputFile::Write(std::string_view bytes) {
  Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size()));
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  const WriteFault fault = NextWriteFault();
  if (fault == WriteFault::kFull) RunTimeError(kDosWriteFailed, dos_path_, "write failed");
  // A kill in the middle of a write leaves half of it on disk.
  const std::size_t wanted = StopsTheRun(fault) ? buffer_.size() / 2 : buffer_.size();
  std::size_t done = 0;
  while (done < wanted) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RunTimeError(kDosWriteFailed, dos_path_, "write failed");
    done += static_cast<std::size_t>(n);
  }
  if (StopsTheRun(fault)) StopForWriteFault(fault);
  buffer_.clear();
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) RunTimeError(kDosWriteFailed, dos_path_, "close failed");
}

}  // namespace platform
