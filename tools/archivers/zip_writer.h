// PKZIP's archive writing: libzip keeps the container (the members already
// there, replacement, the central directory) and igzip deflates the files.
// The archive is written to a temporary file of PKZIP's naming in its own
// directory (archive_file.h) and renamed over the old one only when complete,
// so a failure or an interruption leaves the old archive (or none) and never
// a half one.
#pragma once

#include <string>
#include <vector>

namespace archivers {

struct PackResult {
  bool written = false;   // the archive was written and is safely on disk
  long long entries = 0;  // members the archive holds afterwards (when written)
};

// Adds the files (host names in the current directory) to the archive at
// archive_path with igzip level 1 (fastest) to 3 (best); a member of the
// same name, case-blind, is replaced. Creates the archive when missing.
// Prints a line per file and one for a failure.
PackResult AddToArchive(const std::string& archive_path, const std::vector<std::string>& files,
                        int level);

// The number of members of an existing archive, or -1 when there is none
// or it cannot be read.
long long CountMembers(const std::string& archive_path);

}  // namespace archivers
