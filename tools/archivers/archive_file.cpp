#include "archive_file.h"

#include <cerrno>
#include <string_view>

#include "host_calls.h"
#include "temporary_file.h"

namespace archivers {

ArchiveFile::ArchiveFile(std::string path) : path_(std::move(path)), dir_(DirectoryOf(path_)) {
  zip_error_init(&error_);
}

ArchiveFile::~ArchiveFile() {
  DropTemporary();
  if (read_fd_ >= 0) CloseFile(read_fd_);
  zip_error_fini(&error_);
}

bool ArchiveFile::Open() {
  read_fd_ = OpenForReading(path_, true);
  if (read_fd_ < 0) return errno == ENOENT;
  FileFacts facts;
  if (!FactsOf(read_fd_, facts)) return false;
  size_ = facts.size;
  mode_ = facts.mode;
  mtime_ = static_cast<std::time_t>(facts.mtime);
  return true;
}

zip_source_t* ArchiveFile::Source(zip_error_t* error) {
  return zip_source_function_create(&ArchiveFile::Callback, this, error);
}

zip_int64_t ArchiveFile::Callback(void* self, void* data, zip_uint64_t length,
                                  zip_source_cmd_t command) {
  return static_cast<ArchiveFile*>(self)->Command(data, length, command);
}

zip_int64_t ArchiveFile::Command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
      return Stat(data, length);
    case ZIP_SOURCE_OPEN:
      if (read_fd_ < 0) {
        zip_error_set(&error_, ZIP_ER_NOENT, 0);
        return -1;
      }
      read_at_ = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return Read(data, length);
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t at = zip_source_seek_compute_offset(read_at_, size_, data, length, &error_);
      if (at < 0) return -1;
      read_at_ = static_cast<std::uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(read_at_);
    case ZIP_SOURCE_BEGIN_WRITE:
      return BeginWrite();
    case ZIP_SOURCE_WRITE:
      return Write(data, length);
    case ZIP_SOURCE_SEEK_WRITE:
      return SeekWrite(data, length);
    case ZIP_SOURCE_TELL_WRITE: {
      const long long at = Seek(write_fd_, 0, SEEK_CUR);
      return at < 0 ? Fail(ZIP_ER_TELL) : at;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
      return CommitWrite();
    case ZIP_SOURCE_ROLLBACK_WRITE:
      DropTemporary();
      return 0;
    case ZIP_SOURCE_REMOVE:
      // An archive left without members is no archive: it goes.
      if (!RemoveFile(path_) && errno != ENOENT) return Fail(ZIP_ER_REMOVE);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;  // the descriptors go with this object
    default:
      zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_int64_t ArchiveFile::Stat(void* data, zip_uint64_t length) {
  if (read_fd_ < 0) {
    // What libzip takes for a missing file, to be made anew.
    zip_error_set(&error_, ZIP_ER_READ, ENOENT);
    return -1;
  }
  zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
  if (st == nullptr) return -1;
  zip_stat_init(st);
  st->size = size_;
  st->mtime = mtime_;
  st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
  return sizeof(zip_stat_t);
}

zip_int64_t ArchiveFile::Read(void* data, zip_uint64_t length) {
  auto* bytes = static_cast<char*>(data);
  zip_uint64_t done = 0;
  while (done < length && read_at_ < size_) {
    const long long n = ReadAt(read_fd_, bytes + done, length - done, read_at_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(ZIP_ER_READ);
    if (n == 0) break;
    done += static_cast<zip_uint64_t>(n);
    read_at_ += static_cast<std::uint64_t>(n);
  }
  return static_cast<zip_int64_t>(done);
}

zip_int64_t ArchiveFile::BeginWrite() {
  write_fd_ = CreateTemporary(dir_, "pkzip", temp_path_);
  if (write_fd_ < 0) return Fail(ZIP_ER_TMPOPEN);
  // The replacement keeps the old archive's permissions; a new one has a new
  // file's, as the umask leaves them.
  if (read_fd_ >= 0 && !KeepMode(write_fd_, mode_)) {
    const zip_int64_t failed = Fail(ZIP_ER_TMPOPEN);
    DropTemporary();
    return failed;
  }
  return 0;
}

zip_int64_t ArchiveFile::Write(const void* data, zip_uint64_t length) {
  if (!WriteToTemporary(write_fd_, std::string_view(static_cast<const char*>(data), length)))
    return Fail(ZIP_ER_WRITE);
  return static_cast<zip_int64_t>(length);
}

zip_int64_t ArchiveFile::SeekWrite(void* data, zip_uint64_t length) {
  const auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
  if (seek == nullptr) return -1;
  if (Seek(write_fd_, seek->offset, seek->whence) < 0) return Fail(ZIP_ER_SEEK);
  return 0;
}

zip_int64_t ArchiveFile::CommitWrite() {
  // On the disk before it takes the archive's name, so that a power cut
  // leaves the old archive or the whole new one.
  const bool synced = SyncFile(write_fd_);
  const bool closed = CloseFile(write_fd_) == 0;
  write_fd_ = -1;
  // libzip has read the old members by now. Windows replaces no file that is
  // still open, not even one opened with deleting shared, so the old archive
  // is closed first.
  if (read_fd_ >= 0) {
    CloseFile(read_fd_);
    read_fd_ = -1;
  }
  if (synced && closed && RenameReplacing(temp_path_, path_)) {
    ForgetTemporary();
    return 0;
  }
  const zip_int64_t failed = Fail(synced && closed ? ZIP_ER_RENAME : ZIP_ER_WRITE);
  RemoveFile(temp_path_);
  ForgetTemporary();
  return failed;
}

void ArchiveFile::DropTemporary() {
  if (write_fd_ < 0) return;
  CloseFile(write_fd_);
  write_fd_ = -1;
  RemoveFile(temp_path_);
  ForgetTemporary();
}

zip_int64_t ArchiveFile::Fail(int zip_code) {
  zip_error_set(&error_, zip_code, errno);
  return -1;
}

}  // namespace archivers
