#include "platform/input_file.h"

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
  return HostOpenInput(host.path, file_, size_);
}

bool InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  if (file_ == kNoHostFile || offset > size_ || bytes.size() > size_ - offset) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t n = 0;
    // A failed read, or the file grew shorter.
    if (HostReadAt(file_, bytes.data() + done, bytes.size() - done, offset + done, n) != kDosOk ||
        n == 0)
      return false;
    done += n;
  }
  return true;
}

void InputFile::Close() {
  if (file_ != kNoHostFile) HostCloseFile(file_);
  file_ = kNoHostFile;
  size_ = 0;
}

}  // namespace platform
