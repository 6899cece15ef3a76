// A plain file read at given offsets, for bytes that are checked rather than
// trusted (an archive the program made and reads back). Nothing here ends the
// run: a read that fails or comes short is reported to the caller, which
// decides what that means.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/host_file.h"

namespace platform {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens a plain file read-only: 0 or a DOS error code. A link in the
  // name's last place (dangling or not), a directory or a device gives 5.
  int Open(std::string_view dos_path);
  // The size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Reads bytes.size() bytes from offset: false when they are not all there
  // or the read fails.
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
  void Close();

 private:
  HostFile file_ = kNoHostFile;
  std::uint64_t size_ = 0;
};

}  // namespace platform
