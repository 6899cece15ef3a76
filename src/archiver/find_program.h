// Finding an archiver: the current directory, then the program's own
// directory, then the directories of PATH from left to right. A candidate is
// a file of that name (case-blind) in one of these places; it is taken only
// when it may be run safely (platform::CheckProgramFile): a plain executable
// file, owned by the running user or root, writable by nobody else. Any other
// candidate, a directory of the name among them, is passed over with a
// console line saying so, and the search goes on. The one found is named by
// its absolute path, so it is the same file wherever it is then run.
#pragma once

#include <string>
#include <string_view>

namespace archiver {

struct FoundProgram {
  bool found = false;
  // The absolute path of the file to run (code page 437) when found; the bare
  // name when not.
  std::string path;
};

FoundProgram FindProgram(std::string_view name);

// Points the search's second place somewhere else, for tests; an empty
// directory puts back the running program's own.
void SetOwnDirectoryForTesting(std::string host_dir);

}  // namespace archiver
