// DOS paths to host paths. Every file name the program builds is a DOS path:
// code page 437, "\" or "/" as separators, perhaps a drive letter. Drive X
// maps to the directory in DESKMAIL_DRIVE_X; components are looked up
// case-blind; a component that does not exist keeps the program's spelling.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct HostPath {
  int error = 0;     // 0, or kDosPathNotFound for a drive that is not mapped
  std::string path;  // the host path (UTF-8), valid when error is 0
};

HostPath ResolveDosPath(std::string_view dos_path);

// Which final characters count as a directory's separator already: the
// backslash alone (paths as the sysop typed them, kept as typed), or either
// separator (paths the program resolves and joins).
enum class SeparatorsAtEnd { kBackslash, kBackslashOrSlash };

// The directory with "\" appended unless it already ends in a separator
// that counts; an empty directory becomes "\".
std::string WithFinalBackslash(std::string_view dos_dir, SeparatorsAtEnd counted);

// A name inside a directory: WithFinalBackslash (either separator counts),
// then the name.
std::string JoinDosPath(std::string_view dos_dir, std::string_view name);

// The last component of a host path.
std::string HostBaseName(std::string_view host_path);

// The DOS code for a failed open of a host path: 3 when the directory it
// lies in does not exist, else the code of errno.
int DosOpenError(const std::string& host_path, int err);

// Case-blind name match of a DOS name against a host directory entry.
bool SameDosName(std::string_view dos_name, std::string_view host_name);

// One look at a directory shared by a burst of new files. A name that does
// not exist as spelled is looked up case-blind in its directory, which means
// reading the whole directory for every new file; while a snapshot lives,
// the paths directly inside its directory (its DOS path as given, followed
// by one name) are looked up in the listing taken when it was made, plus the
// files that this program creates there meanwhile. Any rename, erase or
// directory change made through this layer ends its use early. For a
// directory that this run alone writes into, such as the packet's target
// directory while the index files are written out. One at a time; a second
// one made while another lives does nothing.
class DirectorySnapshot {
 public:
  explicit DirectorySnapshot(std::string_view dos_dir);  // "" for the current directory
  ~DirectorySnapshot();
  DirectorySnapshot(const DirectorySnapshot&) = delete;
  DirectorySnapshot& operator=(const DirectorySnapshot&) = delete;

 private:
  bool active_ = false;
};

// For the file layer: a file was created at host_path (kept in a live
// snapshot of its directory), or the directories changed in other ways.
void NoteFileCreated(const std::string& host_path);
void NoteDirectoriesChanged();

}  // namespace platform
