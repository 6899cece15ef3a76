// A file written from start to end through a large buffer: the packet files.
// Create and OpenForAppend return a DOS error code; a failed write ends the
// run as run-time error 101. Only a plain file is ever written: an entry of
// the name that is a link (dangling or not), a directory or a device gives 5
// and is left as it is, and so does, for an append, a file with more names
// than this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file.h"

namespace platform {

class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int Create(std::string dos_path);  // made new: an old plain file of the name is erased first
  int OpenForAppend(std::string dos_path);  // created when missing
  bool IsOpen() const { return file_ != kNoHostFile; }
  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view bytes);
  std::uint64_t Size() const { return written_; }  // bytes in the file so far
  void Close();                                    // flushes

 private:
  int OpenWith(std::string dos_path, bool append);
  void Flush();

  std::string dos_path_;
  HostFile file_ = kNoHostFile;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace platform
