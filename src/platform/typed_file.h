// Typed files: a board file of fixed-size records, opened read-write denying
// nothing to the other nodes, addressed by record number.
//
// Open and Create return a DOS error code, for callers that report a missing
// file themselves. Every other operation that fails ends the run as a
// run-time error (run_error.h): 100 for a read past the end, 101 for a failed
// write, 103 for a file that is not open, the mapped code otherwise.
//
// A file is bound with the size of its records, and every read and write
// hands over exactly one record of that size (ReadRecords: a whole number of
// them). A buffer of any other size is a fault of the program, never of the
// file: it ends the run with run-time error 204 before anything is read or
// written, so a file bound with the wrong record type cannot be read into a
// record of another.
//
// A write may be cut short by the test hook of write_fault.h.
//
// Reads go through a read-ahead buffer, so a scan of small records costs one
// system call per buffer, not per record. Writes go straight to the file and
// keep the buffer coherent. ReadFresh reads one record past the read-ahead,
// for a read that must see what another node wrote since, and brings the
// read-ahead up to date with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/host_file.h"

namespace platform {

class TypedFile {
 public:
  static constexpr std::size_t kReadAheadBytes = 64 * 1024;

  TypedFile() = default;
  TypedFile(std::string dos_path, std::size_t record_size) {
    Assign(std::move(dos_path), record_size);
  }
  ~TypedFile();
  TypedFile(const TypedFile&) = delete;
  TypedFile& operator=(const TypedFile&) = delete;

  // Binds the DOS name and the record size without opening anything.
  void Assign(std::string dos_path, std::size_t record_size);
  // Reads only the records asked for, never ahead of them: for a file on
  // which the board's lock protocol locks a byte beyond its records, since
  // where byte-range locks are mandatory a read over a locked byte fails.
  // Kept until the next Assign.
  void ReadRecordsOnly() { records_only_ = true; }

  int Open();    // an existing file, read-write; 0 or a DOS error code
  int Create();  // created or emptied, read-write; 0 or a DOS error code
  bool IsOpen() const { return file_ != kNoHostFile; }
  void Close();

  void Seek(std::uint32_t record);
  std::uint32_t Position() const { return position_; }
  std::uint32_t SizeInRecords();
  bool Eof();  // the position is at or past the last whole record

  // One record at the position; the position moves on by one. The span is
  // one record of the bound size.
  void Read(std::span<std::uint8_t> record);
  void Write(std::span<const std::uint8_t> record);
  // Several records in one write, at the position: one or more whole records.
  void WriteRecords(std::span<const std::uint8_t> records);
  // One record straight from the file, as another node may just have
  // written it; what was read ahead of it is brought up to date with it.
  void ReadFresh(std::span<std::uint8_t> record);
  // Several records at once, for reading a message's text in one piece: one
  // or more whole records.
  void ReadRecords(std::span<std::uint8_t> records);
  // Appends at the end of the file (seek to its size, write).
  void Append(std::span<const std::uint8_t> record);

  // The file's size in bytes, a partial record at its end included.
  std::uint64_t SizeInBytes();
  // Waits until what was written has reached the disk (fdatasync; on
  // Windows FlushFileBuffers).
  void SyncData();
  // Cuts the file to that many bytes (never used to lengthen it).
  void TruncateBytes(std::uint64_t size);

  // One attempt at a write lock or unlock of a byte range: 0, 33 when another
  // open file holds it, 1 when the file system cannot lock.
  int LockRange(bool lock, std::uint64_t offset, std::uint64_t length);

  const std::string& DosPath() const { return dos_path_; }
  std::size_t RecordSize() const { return record_size_; }

 private:
  int OpenWith(HostOpen how);
  std::uint64_t ByteOffset() const { return static_cast<std::uint64_t>(position_) * record_size_; }
  std::size_t FillFrom(std::uint64_t offset);
  void ReadBytes(std::uint8_t* out, std::size_t length);
  void WriteBytes(const std::uint8_t* bytes, std::size_t length);
  void RequireRecords(std::size_t length, bool several, const char* what) const;
  void KeepBufferCoherent(std::uint64_t at, const std::uint8_t* bytes, std::size_t length);

  std::string dos_path_;
  std::size_t record_size_ = 1;
  HostFile file_ = kNoHostFile;
  std::uint32_t position_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t buffer_start_ = 0;
  std::size_t buffer_len_ = 0;
  bool records_only_ = false;
};

}  // namespace platform
