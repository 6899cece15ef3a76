#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_path.h"

namespace platform {

InputFile::~InputFile() {
  Close();
}

int InputFile::Open(std::string_view dos_path) {
  Close();
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return host.error;
  const int fd = ::open(host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP ? kDosAccessDenied : DosOpenError(host.path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return kDosOk;
}

bool InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  if (fd_ < 0 || offset > size_ || bytes.size() > size_ - offset) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a failed read, or the file grew shorter
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace platform
