// PKUNZIP's reading of an archive on libzip: picks the members that the
// SPECs match (case-blind DOS wildcards on the member's base name; all when
// none is given) and writes each as a plain file under its base name into the
// output directory. Directories, links, devices and names that are no plain
// file name are passed over with a line. Of several members whose base names
// are the same case-blind, the first in the archive's directory is the one
// taken; each later one is passed over with a line.
#pragma once

#include <string>
#include <vector>

#include "member_file.h"

namespace archivers {

struct ExtractResult {
  bool opened = false;  // the archive could be opened and read
  int extracted = 0;
  int damaged = 0;  // members whose data failed its check
  int failed = 0;   // members that could not be written or passed a limit
};

ExtractResult ExtractMembers(const std::string& archive_path, const std::string& dir,
                             const std::vector<std::string>& specs, bool overwrite,
                             const WriteLimits& limits);

// The part of a member name after its last "/" or "\".
std::string BaseName(const std::string& member_name);

}  // namespace archivers
