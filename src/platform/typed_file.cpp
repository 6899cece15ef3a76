#include "platform/typed_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/run_error.h"
#include "platform/write_fault.h"

namespace platform {

TypedFile::~TypedFile() {
  Close();
}

void TypedFile::Assign(std::string dos_path, std::size_t record_size) {
  Close();
  dos_path_ = std::move(dos_path);
  record_size_ = record_size == 0 ? 1 : record_size;
  records_only_ = false;
}

int TypedFile::OpenWith(HostOpen how) {
  Close();
  const HostPath host = ResolveDosPath(dos_path_);
  if (host.error != 0) return host.error;
  HostFile file = kNoHostFile;
  const int code = HostOpenFile(host.path, how, file);
  if (code != kDosOk) return code;
  if (how == HostOpen::kCreate) NoteFileCreated(host.path);
  file_ = file;
  position_ = 0;
  buffer_len_ = 0;
  return kDosOk;
}

int TypedFile::Open() {
  return OpenWith(HostOpen::kExisting);
}
int TypedFile::Create() {
  return OpenWith(HostOpen::kCreate);
}

void TypedFile::Close() {
  if (file_ != kNoHostFile) HostCloseFile(file_);
  file_ = kNoHostFile;
  position_ = 0;
  buffer_len_ = 0;
}

void TypedFile::Seek(std::uint32_t record) {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "seek in a file that is not open");
  position_ = record;
}

std::uint32_t TypedFile::SizeInRecords() {
  return static_cast<std::uint32_t>(SizeInBytes() / record_size_);
}

std::size_t TypedFile::FillFrom(std::uint64_t offset) {
  if (buffer_.size() < kReadAheadBytes) buffer_.resize(kReadAheadBytes);
  buffer_start_ = offset;
  buffer_len_ = 0;
  // No read reaches past the end of the file as it stands, nor, for a file
  // read by records only, past the record asked for: a byte beyond them may
  // be another node's lock.
  const std::uint64_t file_size = SizeInBytes();
  const std::uint64_t left = offset < file_size ? file_size - offset : 0;
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(records_only_ ? record_size_ : kReadAheadBytes, left));
  while (buffer_len_ < wanted) {
    std::size_t n = 0;
    const int code = HostReadAt(file_, buffer_.data() + buffer_len_, wanted - buffer_len_,
                                offset + buffer_len_, n);
    if (code != kDosOk) RunTimeError(code, dos_path_, "read");
    if (n == 0) break;
    buffer_len_ += n;
  }
  return buffer_len_;
}

bool TypedFile::Eof() {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "end test on a file that is not open");
  // As on DOS, the end of a typed file is the end of its last whole record:
  // a partial record behind it (another node's append in progress) is not
  // read.
  const std::uint64_t at = ByteOffset();
  if (at >= buffer_start_ && at + record_size_ <= buffer_start_ + buffer_len_) return false;
  return FillFrom(at) < record_size_;
}

void TypedFile::ReadBytes(std::uint8_t* out, std::size_t length) {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "read from a file that is not open");
  std::uint64_t at = ByteOffset();
  if (at >= buffer_start_ && at + length <= buffer_start_ + buffer_len_) {
    // The common case of a scan: the whole request lies in the read-ahead.
    std::memcpy(out, buffer_.data() + (at - buffer_start_), length);
    return;
  }
  std::size_t done = 0;
  while (done < length) {
    if (at >= buffer_start_ && at < buffer_start_ + buffer_len_) {
      const std::size_t from = static_cast<std::size_t>(at - buffer_start_);
      const std::size_t n = std::min(length - done, buffer_len_ - from);
      std::memcpy(out + done, buffer_.data() + from, n);
      done += n;
      at += n;
    } else if (length - done >= kReadAheadBytes) {
      // A large piece goes straight into the caller's memory.
      std::size_t n = 0;
      const int code = HostReadAt(file_, out + done, length - done, at, n);
      if (code != kDosOk) RunTimeError(code, dos_path_, "read");
      if (n == 0) RunTimeError(kDosReadPastEnd, dos_path_, "read past the end of the file");
      done += n;
      at += n;
    } else if (FillFrom(at) == 0) {
      RunTimeError(kDosReadPastEnd, dos_path_, "read past the end of the file");
    }
  }
}

// A buffer that is not one record of the bound size (several: one or more
// whole records) ends the run before the file is touched.
void TypedFile::RequireRecords(std::size_t length, bool several, const char* what) const {
  const bool whole = several ? length != 0 && length % record_size_ == 0 : length == record_size_;
  if (!whole) {
    RunTimeError(kDosRecordSizeMismatch, dos_path_,
                 std::string(what) + " of " + std::to_string(length) + " bytes in records of " +
                     std::to_string(record_size_));
  }
}

void TypedFile::Read(std::span<std::uint8_t> record) {
  RequireRecords(record.size(), false, "read");
  ReadBytes(record.data(), record_size_);
  ++position_;
}

void TypedFile::ReadFresh(std::span<std::uint8_t> record) {
  RequireRecords(record.size(), false, "read");
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "read from a file that is not open");
  const std::size_t length = record_size_;
  const std::uint64_t at = ByteOffset();
  std::size_t done = 0;
  while (done < length) {
    std::size_t n = 0;
    const int code = HostReadAt(file_, record.data() + done, length - done, at + done, n);
    if (code != kDosOk) RunTimeError(code, dos_path_, "read");
    if (n == 0) RunTimeError(kDosReadPastEnd, dos_path_, "read past the end of the file");
    done += n;
  }
  KeepBufferCoherent(at, record.data(), length);
  ++position_;
}

void TypedFile::ReadRecords(std::span<std::uint8_t> records) {
  RequireRecords(records.size(), true, "read");
  ReadBytes(records.data(), records.size());
  position_ += static_cast<std::uint32_t>(records.size() / record_size_);
}

void TypedFile::Write(std::span<const std::uint8_t> record) {
  RequireRecords(record.size(), false, "write");
  WriteBytes(record.data(), record_size_);
  ++position_;
}

void TypedFile::WriteRecords(std::span<const std::uint8_t> records) {
  RequireRecords(records.size(), true, "write");
  WriteBytes(records.data(), records.size());
  position_ += static_cast<std::uint32_t>(records.size() / record_size_);
}

void TypedFile::WriteBytes(const std::uint8_t* bytes, std::size_t length) {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "write to a file that is not open");
  const std::uint64_t at = ByteOffset();
  const WriteFault fault = NextWriteFault();
  // A full disk still takes bytes written over ones the file has.
  if (fault == WriteFault::kFull && at + length > SizeInBytes())
    RunTimeError(kDosWriteFailed, dos_path_, "write failed");
  // A kill in the middle of a write leaves half of it on disk.
  const std::size_t wanted = StopsTheRun(fault) ? length / 2 : length;
  if (HostWriteAt(file_, bytes, wanted, at) != kDosOk)
    RunTimeError(kDosWriteFailed, dos_path_, "write failed");
  if (StopsTheRun(fault)) StopForWriteFault(fault);
  KeepBufferCoherent(at, bytes, length);
}

std::uint64_t TypedFile::SizeInBytes() {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "size of a file that is not open");
  std::uint64_t size = 0;
  const int code = HostFileSize(file_, size);
  if (code != kDosOk) RunTimeError(code, dos_path_, "size");
  return size;
}

void TypedFile::SyncData() {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "sync of a file that is not open");
  if (HostSyncData(file_) != kDosOk) RunTimeError(kDosWriteFailed, dos_path_, "sync failed");
}

void TypedFile::TruncateBytes(std::uint64_t size) {
  if (!IsOpen()) RunTimeError(kDosFileNotOpen, dos_path_, "truncate a file that is not open");
  if (HostTruncate(file_, size) != kDosOk)
    RunTimeError(kDosWriteFailed, dos_path_, "truncate failed");
  // What was read ahead past the new end is gone from the file.
  if (buffer_start_ >= size) {
    buffer_len_ = 0;
  } else if (buffer_start_ + buffer_len_ > size) {
    buffer_len_ = static_cast<std::size_t>(size - buffer_start_);
  }
}

// Keeps what was read ahead the same as the file after bytes at an offset
// were written or read afresh.
void TypedFile::KeepBufferCoherent(std::uint64_t at, const std::uint8_t* bytes,
                                   std::size_t length) {
  const std::uint64_t end = at + length;
  const std::uint64_t buf_end = buffer_start_ + buffer_len_;
  if (end > buffer_start_ && at < buf_end) {
    const std::uint64_t from = std::max(at, buffer_start_);
    const std::uint64_t to = std::min(end, buf_end);
    std::memcpy(buffer_.data() + (from - buffer_start_), bytes + (from - at),
                static_cast<std::size_t>(to - from));
  }
}

void TypedFile::Append(std::span<const std::uint8_t> record) {
  RequireRecords(record.size(), false, "write");
  Seek(SizeInRecords());
  Write(record);
}

int TypedFile::LockRange(bool lock, std::uint64_t offset, std::uint64_t length) {
  if (!IsOpen()) return 6;  // invalid handle
  return HostLockRange(file_, lock, offset, length);
}

}  // namespace platform
