// Finding an archiver: the current directory, then the program's own
// directory, then the directories of PATH from left to right. A program
// exists when a plain file of that name (case-blind) is there; a directory of
// that name does not count.
#pragma once

#include <string>
#include <string_view>

namespace archiver {

struct FoundProgram {
  bool found = false;
  // The path to run: the name itself when found in the current directory,
  // else the directory and the name; the bare name when not found.
  std::string path;
};

FoundProgram FindProgram(std::string_view name);

// Points the search's second place somewhere else, for tests; an empty
// directory puts back the running program's own.
void SetOwnDirectoryForTesting(std::string host_dir);

}  // namespace archiver
