#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/run_error.h"

namespace platform {

OutputFile::~OutputFile() {
  Close();
}

int OutputFile::OpenWith(std::string dos_path, int flags) {
  Close();
  dos_path_ = std::move(dos_path);
  const HostPath host = ResolveDosPath(dos_path_);
  if (host.error != 0) return host.error;
  // Opened for writing, a directory fails with EISDIR: access denied, as on
  // DOS.
  const int fd = ::open(host.path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return DosOpenError(host.path, errno);
  NoteFileCreated(host.path);
  fd_ = fd;
  written_ = 0;
  struct stat st;
  if ((flags & O_APPEND) != 0 && ::fstat(fd, &st) == 0)
    written_ = static_cast<std::uint64_t>(st.st_size);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return kDosOk;
}

int OutputFile::Create(std::string dos_path) {
  return OpenWith(std::move(dos_path), O_TRUNC);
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
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RunTimeError(kDosWriteFailed, dos_path_, "write failed");
    done += static_cast<std::size_t>(n);
  }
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
