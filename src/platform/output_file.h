// A file written from start to end through a large buffer: the packet files.
// Create returns a DOS error code; a failed write ends the run as run-time
// error 101.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int Create(std::string dos_path);         // created or emptied
  int OpenForAppend(std::string dos_path);  // created when missing
  bool IsOpen() const { return fd_ >= 0; }
  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view bytes);
  std::uint64_t Size() const { return written_; }  // bytes in the file so far
  void Close();                                    // flushes

 private:
  int OpenWith(std::string dos_path, int flags);
  void Flush();

  std::string dos_path_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace platform
