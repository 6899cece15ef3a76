// The archivers' host calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host_calls.h"
#include "temporary_file.h"

namespace archivers {
namespace {

EntryKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return EntryKind::kPlainFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

// fsync of a path opened for reading; file systems that cannot sync
// (EINVAL) are taken as they are.
bool SyncOne(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const int err = errno;
  ::close(fd);
  errno = err;
  return synced;
}

FileFacts FactsOfStat(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size), S_ISREG(st.st_mode), st.st_mode & 07777u,
          static_cast<long long>(st.st_mtime)};
}

}  // namespace

EntryKind EntryKindOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? KindOf(st) : EntryKind::kMissing;
}

EntryKind TargetKindOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? KindOf(st) : EntryKind::kMissing;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

int OpenForReading(const std::string& path, bool follow) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

bool FactsOf(int fd, FileFacts& facts) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  facts = FactsOfStat(st);
  return true;
}

bool EntryFactsOf(const std::string& path, FileFacts& facts) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  facts = FactsOfStat(st);
  return true;
}

bool KeepMode(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

long long Seek(int fd, long long offset, int whence) {
  return ::lseek(fd, static_cast<off_t>(offset), whence);
}

long long ReadSome(int fd, void* bytes, std::size_t length) {
  return ::read(fd, bytes, length);
}

long long WriteSome(int fd, const void* bytes, std::size_t length) {
  return ::write(fd, bytes, length);
}

int CloseFile(int fd) {
  return ::close(fd);
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

long long ReadAt(int fd, void* bytes, std::size_t length, std::uint64_t offset) {
  return ::pread(fd, bytes, length, static_cast<off_t>(offset));
}

bool SyncPathToDisk(const std::string& path) {
  // The file, then its directory entry: deleting what was packed afterwards
  // cannot lose it.
  return SyncOne(path) && SyncOne(DirectoryOf(path));
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::uint64_t FreeBytes(int fd) {
  struct statvfs vfs;
  if (::fstatvfs(fd, &vfs) != 0) return UINT64_MAX;
  const std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  const std::uint64_t blocks = vfs.f_bavail;
  return unit != 0 && blocks > UINT64_MAX / unit ? UINT64_MAX : blocks * unit;
}

void PrepareStandardOutput() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

}  // namespace archivers
