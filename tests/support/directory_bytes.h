// Everything in a directory tree, for showing that a run left it exactly as
// it was: each entry by its path under the root, with its bytes (a file),
// its target (a link, not followed) or its kind (anything else).
#pragma once

#include <map>
#include <string>

namespace testsupport {

using DirectoryBytes = std::map<std::string, std::string>;

DirectoryBytes ReadDirectoryBytes(const std::string& root);

// The paths whose entries differ between the two, one a line ("gone",
// "changed", "new"): empty when the trees are the same. Shorter to read in a
// failed test than two whole trees.
std::string DirectoryDifferences(const DirectoryBytes& before, const DirectoryBytes& after);

}  // namespace testsupport
