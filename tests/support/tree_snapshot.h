// Everything under a directory as it stands: each file's bytes, each
// directory, each link and where it points, by path relative to the
// directory; for tests that a run left a whole tree byte for byte as it was.
#pragma once

#include <map>
#include <string>

namespace testsupport {

// Path -> "file:" + its bytes, "dir", or "link:" + its target.
using TreeSnapshot = std::map<std::string, std::string>;

TreeSnapshot SnapshotTree(const std::string& dir);

// The paths whose entries differ between the two, one a line: empty when
// the trees are the same.
std::string TreeDifferences(const TreeSnapshot& before, const TreeSnapshot& after);

}  // namespace testsupport
