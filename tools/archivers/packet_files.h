// PKZIP's choice of files: the plain files of the current directory that the
// SPEC words name by DOS wildcards, case-blind. A SPEC that is a directory or
// matches nothing is reported in a line and passed over.
#pragma once

#include <string>
#include <vector>

namespace archivers {

// The host names of the chosen files, each once, in the order of the first
// SPEC that names it and then in byte order. The archive itself (its host
// path given, perhaps not existing yet) is never chosen.
std::vector<std::string> ChooseFiles(const std::vector<std::string>& specs,
                                     const std::string& archive_path);

}  // namespace archivers
