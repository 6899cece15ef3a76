#include "platform/output_file.h"

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/run_error.h"
#include "platform/write_fault.h"

namespace platform {

OutputFile::~OutputFile() {
  Close();
}

int OutputFile::OpenWith(std::string dos_path, bool append) {
  Close();
  dos_path_ = std::move(dos_path);
  const HostPath host = ResolveDosPath(dos_path_);
  if (host.error != 0) return host.error;
  HostFile file = kNoHostFile;
  std::uint64_t size = 0;
  const int code = HostOpenOutput(host.path, append, file, size);
  if (code != kDosOk) return code;
  NoteFileCreated(host.path);
  file_ = file;
  written_ = size;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return kDosOk;
}

int OutputFile::Create(std::string dos_path) {
  return OpenWith(std::move(dos_path), false);
}
int OutputFile::OpenForAppend(std::string dos_path) {
  return OpenWith(std::move(dos_path), true);
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "write to a file that is not open");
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
  if (HostWrite(file_, buffer_.data(), wanted) != kDosOk)
    RunTimeError(kDosWriteFailed, dos_path_, "write failed");
  if (StopsTheRun(fault)) StopForWriteFault(fault);
  buffer_.clear();
}

void OutputFile::Close() {
  if (!IsOpen()) return;
  Flush();
  const HostFile file = file_;
  file_ = kNoHostFile;
  if (HostCloseOutput(file) != kDosOk) RunTimeError(kDosWriteFailed, dos_path_, "close failed");
}

}  // namespace platform
