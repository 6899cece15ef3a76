#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>

#include "platform/charset.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/host_file.h"

namespace platform {
namespace {

int StatDos(std::string_view dos_path, struct stat& st) {
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return host.error;
  if (::stat(host.path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

// Every change to the directories (erase, rename, directories made, removed
// or changed into) ends the use of a live directory snapshot.
template <typename Op>
int OnHostPath(std::string_view dos_path, Op op) {
  NoteDirectoriesChanged();
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return host.error;
  if (op(host.path.c_str()) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

// Directory calls answer a missing directory with "path not found", as DOS
// does.
template <typename Op>
int OnHostDirectory(std::string_view dos_path, Op op) {
  const int code = OnHostPath(dos_path, op);
  return code == kDosFileNotFound ? kDosPathNotFound : code;
}

}  // namespace

bool FileExists(std::string_view dos_path) {
  if (dos_path.empty()) return false;
  struct stat st;
  return StatDos(dos_path, st) == kDosOk && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view dos_path) {
  struct stat st;
  return StatDos(dos_path, st) == kDosOk && S_ISDIR(st.st_mode);
}

EntryKind EntryKindOf(std::string_view dos_path) {
  if (dos_path.empty()) return EntryKind::kNone;
  const HostPath host = ResolveDosPath(dos_path);
  struct stat st;
  if (host.error != 0 || ::lstat(host.path.c_str(), &st) != 0) return EntryKind::kNone;
  if (S_ISREG(st.st_mode)) return EntryKind::kPlainFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

int HostRenameNoReplace(const std::string& from, const std::string& to) {
  struct stat st;
  // DOS never renames over an existing file.
  if (::lstat(to.c_str(), &st) == 0) return kDosAccessDenied;
  if (::rename(from.c_str(), to.c_str()) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

int EraseFile(std::string_view dos_path) {
  return OnHostPath(dos_path, [](const char* p) { return ::unlink(p); });
}

int MakeDirectory(std::string_view dos_path) {
  return OnHostDirectory(dos_path, [](const char* p) { return ::mkdir(p, 0777); });
}

int RemoveDirectory(std::string_view dos_path) {
  return OnHostDirectory(dos_path, [](const char* p) { return ::rmdir(p); });
}

int ChangeDirectory(std::string_view dos_path) {
  return OnHostDirectory(dos_path, [](const char* p) { return ::chdir(p); });
}

int DirectoryForChild(std::string_view dos_path, std::string& host_dir) {
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return host.error;
  // The same checks as a change into it: it exists, is a directory, and
  // may be searched.
  struct stat st;
  if (::stat(host.path.c_str(), &st) != 0) {
    const int code = DosErrorFromErrno(errno);
    return code == kDosFileNotFound ? kDosPathNotFound : code;
  }
  if (!S_ISDIR(st.st_mode)) return DosErrorFromErrno(ENOTDIR);
  if (::access(host.path.c_str(), X_OK) != 0) return DosErrorFromErrno(errno);
  host_dir = host.path;
  return kDosOk;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return ".";
  return HostTextToCp437(buf);
}

std::string AbsoluteHostPath(const std::string& host_path) {
  return host_path.starts_with('/') ? host_path
                                    : Cp437ToHostName(CurrentDirectory()) + "/" + host_path;
}

namespace {

// Names (code page 437) of a directory's entries that match the pattern and
// whose kind, looked at without following links, passes wanted.
template <typename Wanted>
std::vector<std::string> ListEntries(std::string_view dos_dir, std::string_view pattern,
                                     Wanted wanted) {
  std::vector<std::string> names;
  const HostPath host = ResolveDosPath(dos_dir.empty() ? std::string_view(".") : dos_dir);
  if (host.error != 0) return names;
  DIR* d = ::opendir(host.path.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string host_name = e->d_name;
    if (host_name == "." || host_name == "..") continue;
    struct stat st;
    const std::string full = host.path + "/" + host_name;
    if (::lstat(full.c_str(), &st) != 0 || !wanted(st.st_mode)) continue;
    const std::string name = HostTextToCp437(host_name);
    if (WildcardMatch(pattern, name)) names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The host name in the open directory that a DOS name names: as spelled when
// that exists, else the first case-blind match in byte order, else "".
std::string NameInDirectory(int dir_fd, std::string_view dos_name) {
  const std::string spelled = Cp437ToHostName(dos_name);
  struct stat st;
  if (::fstatat(dir_fd, spelled.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return spelled;
  const int listing_fd = ::dup(dir_fd);
  if (listing_fd < 0) return {};
  DIR* d = ::fdopendir(listing_fd);
  if (d == nullptr) {
    ::close(listing_fd);
    return {};
  }
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (SameDosName(dos_name, name) && (best.empty() || name < best)) best = name;
  }
  ::closedir(d);
  return best;
}

class DirectoryFd {
 public:
  explicit DirectoryFd(const std::string& host_path)
      : fd_(::open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {}
  ~DirectoryFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryFd(const DirectoryFd&) = delete;
  DirectoryFd& operator=(const DirectoryFd&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::vector<std::string> ListFiles(std::string_view dos_dir, std::string_view pattern) {
  return ListEntries(dos_dir, pattern, [](mode_t mode) { return S_ISREG(mode); });
}

std::vector<std::string> ListOtherEntries(std::string_view dos_dir, std::string_view pattern) {
  return ListEntries(dos_dir, pattern, [](mode_t mode) { return !S_ISREG(mode); });
}

int EraseFileInDirectory(std::string_view dos_dir, std::string_view name) {
  NoteDirectoriesChanged();
  const HostPath host = ResolveDosPath(dos_dir);
  if (host.error != 0) return host.error;
  const DirectoryFd dir(host.path);
  if (dir.fd() < 0) {
    // A link in the directory's place fails as no directory at all.
    const int err = errno;
    return err == ENOENT || err == ENOTDIR || err == ELOOP ? kDosPathNotFound
                                                           : DosErrorFromErrno(err);
  }
  const std::string host_name = NameInDirectory(dir.fd(), name);
  struct stat st;
  if (host_name.empty() || ::fstatat(dir.fd(), host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return kDosFileNotFound;
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  if (::unlinkat(dir.fd(), host_name.c_str(), 0) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

int EraseFilesInDirectory(std::string_view dos_dir,
                          const std::function<bool(std::string_view name)>& wanted) {
  NoteDirectoriesChanged();
  const HostPath host = ResolveDosPath(dos_dir);
  if (host.error != 0) return host.error;
  const int fd = ::open(host.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return err == ENOENT || err == ENOTDIR || err == ELOOP ? kDosPathNotFound
                                                           : DosErrorFromErrno(err);
  }
  DIR* d = ::fdopendir(fd);  // takes the descriptor over
  if (d == nullptr) {
    ::close(fd);
    return DosErrorFromErrno(errno);
  }
  // The names are gathered first: erasing while reading the directory could
  // make readdir pass entries over.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    struct stat st;
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        wanted(HostTextToCp437(e->d_name)))
      names.emplace_back(e->d_name);
  }
  int result = kDosOk;
  for (const std::string& name : names) {
    if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) result = DosErrorFromErrno(errno);
  }
  ::closedir(d);
  return result;
}

ProgramFile CheckProgramFile(std::string_view dos_path) {
  ProgramFile result;
  if (dos_path.empty()) return result;
  const HostPath host = ResolveDosPath(dos_path);
  struct stat entry;
  if (host.error != 0 || ::lstat(host.path.c_str(), &entry) != 0) return result;
  result.path = HostTextToCp437(host.path);
  const uid_t me = ::geteuid();
  const auto trusted = [me](uid_t owner) { return owner == me || owner == 0; };
  // A link anyone else made could lead to any program on the system.
  if (S_ISLNK(entry.st_mode) && !trusted(entry.st_uid)) {
    result.fitness = ProgramFitness::kForeignOwner;
    return result;
  }
  struct stat st;
  if (::stat(host.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      ::faccessat(AT_FDCWD, host.path.c_str(), X_OK, AT_EACCESS) != 0) {
    result.fitness = ProgramFitness::kNotPlainExecutable;
    return result;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    result.fitness = ProgramFitness::kWritableByOthers;
    return result;
  }
  if (!trusted(st.st_uid)) {
    result.fitness = ProgramFitness::kForeignOwner;
    return result;
  }
  char real[PATH_MAX];
  if (::realpath(host.path.c_str(), real) == nullptr) {
    result.fitness = ProgramFitness::kNotPlainExecutable;
    return result;
  }
  result.fitness = ProgramFitness::kFit;
  result.path = HostTextToCp437(real);
  return result;
}

}  // namespace platform
