#include "support/directory_bytes.h"

#include <filesystem>

#include "support/run_program.h"

namespace testsupport {

DirectoryBytes ReadDirectoryBytes(const std::string& root) {
  namespace fs = std::filesystem;
  DirectoryBytes tree;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    const fs::file_status st = e.symlink_status();
    if (fs::is_symlink(st)) {
      tree[name] = "<link to " + fs::read_symlink(e.path()).string() + ">";
    } else if (fs::is_regular_file(st)) {
      tree[name] = ReadFile(e.path().string());
    } else {
      tree[name] = fs::is_directory(st) ? "<directory>" : "<other>";
    }
  }
  return tree;
}

std::string DirectoryDifferences(const DirectoryBytes& before, const DirectoryBytes& after) {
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
