// The archive PKZIP writes, as a libzip source: libzip reads the members
// already there from the archive itself and writes the new archive to a
// temporary file of PKZIP's own naming in the archive's directory
// (temporary_file.h), which replaces the archive only when libzip commits
// it, after it has reached the disk. A failure, or an interruption, removes
// the temporary and leaves the old archive (or none) as it was.
#pragma once

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace archivers {

class ArchiveFile {
 public:
  explicit ArchiveFile(std::string path);
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // Opens the archive for reading when it exists; false, with errno set,
  // when it exists and cannot be read.
  bool Open();

  // A new libzip source on the file, for zip_open_from_source; this object
  // must outlive the archive made from it.
  zip_source_t* Source(zip_error_t* error);

 private:
  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length,
                              zip_source_cmd_t command);
  zip_int64_t Command(void* data, zip_uint64_t length, zip_source_cmd_t command);
  zip_int64_t Stat(void* data, zip_uint64_t length);
  zip_int64_t Read(void* data, zip_uint64_t length);
  zip_int64_t BeginWrite();
  zip_int64_t Write(const void* data, zip_uint64_t length);
  zip_int64_t SeekWrite(void* data, zip_uint64_t length);
  zip_int64_t CommitWrite();
  void DropTemporary();
  zip_int64_t Fail(int zip_code);  // records the error with errno; -1

  std::string path_;
  std::string dir_;
  int read_fd_ = -1;  // -1 while there is no archive yet
  std::uint64_t size_ = 0;
  std::uint64_t read_at_ = 0;
  unsigned mode_ = 0;  // the archive's permissions, kept by its replacement
  std::time_t mtime_ = 0;
  int write_fd_ = -1;
  std::string temp_path_;
  zip_error_t error_;
};

}  // namespace archivers
