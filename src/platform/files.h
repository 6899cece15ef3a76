// Whole-file and directory operations on DOS paths. Each returns a DOS error
// code (0 for success) unless it says otherwise.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A plain file exists under that name (hidden, system and read-only files
// count; a directory does not).
bool FileExists(std::string_view dos_path);
bool DirectoryExists(std::string_view dos_path);

// What a name is, looked at without following a link in its last place: a
// link counts as other, dangling or not, whatever it points at.
enum class EntryKind { kNone, kPlainFile, kDirectory, kOther };
EntryKind EntryKindOf(std::string_view dos_path);
// An entry of that name exists in any form (a dangling link included).
bool EntryExists(std::string_view dos_path);

int RenameFile(std::string_view from, std::string_view to);
int EraseFile(std::string_view dos_path);
int MakeDirectory(std::string_view dos_path);
int RemoveDirectory(std::string_view dos_path);
int ChangeDirectory(std::string_view dos_path);
// The host path of a directory a child program is to run in, in host_dir:
// 0, or the code that changing into it would give (3 when it is missing).
int DirectoryForChild(std::string_view dos_path, std::string& host_dir);

// The host's absolute path of the working directory (code page 437).
std::string CurrentDirectory();
// A host path made absolute against the working directory (host text, as
// ResolveDosPath gives it).
std::string AbsoluteHostPath(const std::string& host_path);

// Names (code page 437) of the plain files in a directory whose names match a
// DOS wildcard pattern (* and ?, case-blind), in byte order.
std::vector<std::string> ListFiles(std::string_view dos_dir, std::string_view pattern);
// The same for the entries that are no plain files: links (dangling ones
// too), directories, devices, pipes.
std::vector<std::string> ListOtherEntries(std::string_view dos_dir, std::string_view pattern);

// Erases the plain file of that name (case-blind) directly inside dos_dir,
// through the directory itself: the directory is opened without following a
// link, so neither a link in the directory's place nor one in the file's can
// send the erase elsewhere. 3 when dos_dir is no plain directory (a link to
// one included), 2 when no entry has the name, 5 when the entry is no plain
// file.
int EraseFileInDirectory(std::string_view dos_dir, std::string_view name);

// Erases the plain files directly inside dos_dir whose names (code page 437)
// `wanted` accepts, hidden ones included, by the names on disk, through the
// directory itself as EraseFileInDirectory does: links and other entries are
// left as they are, never followed. 3 when dos_dir is no plain directory;
// else 0 or the code of the last erase that failed.
int EraseFilesInDirectory(std::string_view dos_dir,
                          const std::function<bool(std::string_view name)>& wanted);

// Whether a file may be run as an archiver: a plain file (a link may lead
// to it when the link itself is the running user's or root's) that the
// running user may execute, owned by that user or root, and writable by
// nobody but its owner. A file that anyone else could have put there or
// changed is never run.
enum class ProgramFitness { kFit, kMissing, kNotPlainExecutable, kWritableByOthers, kForeignOwner };
struct ProgramFile {
  ProgramFitness fitness = ProgramFitness::kMissing;
  // Code page 437: the entry as found on disk (kMissing: empty); with kFit,
  // the file to run by its absolute path, links resolved.
  std::string path;
};
ProgramFile CheckProgramFile(std::string_view dos_path);

// DOS wildcard match, case-blind: * and ? within a name; "*.*" matches all.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
