#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/charset.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"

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

int RenameFile(std::string_view from, std::string_view to) {
  NoteDirectoriesChanged();
  const HostPath a = ResolveDosPath(from);
  if (a.error != 0) return a.error;
  const HostPath b = ResolveDosPath(to);
  if (b.error != 0) return b.error;
  struct stat st;
  // DOS never renames over an existing file.
  if (::lstat(b.path.c_str(), &st) == 0) return kDosAccessDenied;
  if (::rename(a.path.c_str(), b.path.c_str()) != 0) return DosErrorFromErrno(errno);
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

std::vector<std::string> ListFiles(std::string_view dos_dir, std::string_view pattern) {
  std::vector<std::string> names;
  const HostPath host = ResolveDosPath(dos_dir.empty() ? std::string_view(".") : dos_dir);
  if (host.error != 0) return names;
  DIR* d = ::opendir(host.path.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string host_name = e->d_name;
    struct stat st;
    const std::string full = host.path + "/" + host_name;
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::string name = HostTextToCp437(host_name);
    if (WildcardMatch(pattern, name)) names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
