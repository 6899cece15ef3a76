#include "support/tree_snapshot.h"

#include <filesystem>

#include "support/run_program.h"

namespace testsupport {

TreeSnapshot SnapshotTree(const std::string& dir) {
  namespace fs = std::filesystem;
  TreeSnapshot tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string path = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink()) {
      tree[path] = "link:" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[path] = "dir";
    } else {
      tree[path] = "file:" + ReadFile(entry.path().string());
    }
  }
  return tree;
}

std::string TreeDifferences(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::string differences;
  for (const auto& [path, entry] : before) {
    const auto found = after.find(path);
    if (found == after.end()) {
      differences += path + ": gone\n";
    } else if (found->second != entry) {
      differences += path + ": changed\n";
    }
  }
  for (const auto& [path, entry] : after) {
    if (!before.contains(path)) differences += path + ": new\n";
  }
  return differences;
}

}  // namespace testsupport
