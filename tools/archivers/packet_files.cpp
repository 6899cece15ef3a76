#include "packet_files.h"

#include <algorithm>
#include <cstdio>

#include "command_line.h"
#include "host_calls.h"
#include "platform/charset.h"
#include "platform/files.h"

namespace archivers {
namespace {

struct DirectoryFile {
  std::string host_name;
  std::string dos_name;  // code page 437, for the wildcard match
};

// The plain files of the current directory, in byte order, less the archive.
std::vector<DirectoryFile> CurrentFiles(const std::string& archive_path) {
  std::vector<DirectoryFile> files;
  // The archive is known by the file it is, not by its name: the name on the
  // command line may be spelled otherwise (a case variant, a path through
  // another directory, another hard link) and the archive must never be
  // packed into itself.
  const std::optional<FileIdentity> archive = IdentityOf(archive_path);
  for (const std::string& name : NamesIn(".")) {
    if (EntryKindOf(name) != EntryKind::kPlainFile) continue;
    if (archive && IdentityOf(name) == archive) continue;
    files.push_back({name, platform::HostTextToCp437(name)});
  }
  std::sort(files.begin(), files.end(), [](const DirectoryFile& a, const DirectoryFile& b) {
    return a.host_name < b.host_name;
  });
  return files;
}

}  // namespace

std::vector<std::string> ChooseFiles(const std::vector<std::string>& specs,
                                     const std::string& archive_path) {
  const std::vector<DirectoryFile> files = CurrentFiles(archive_path);
  std::vector<std::string> chosen;
  for (const std::string& spec : specs) {
    const std::string path = HostPathOf(spec);
    if (!path.empty() && IsDirectory(path)) {
      std::printf("  Passed over: %s is a directory\n", spec.c_str());
      continue;
    }
    const std::string pattern = platform::HostTextToCp437(spec);
    bool matched = false;
    for (const DirectoryFile& file : files) {
      if (!platform::WildcardMatch(pattern, file.dos_name)) continue;
      matched = true;
      if (std::find(chosen.begin(), chosen.end(), file.host_name) == chosen.end()) {
        chosen.push_back(file.host_name);
      }
    }
    if (!matched) std::printf("  Passed over: no file matches %s\n", spec.c_str());
  }
  return chosen;
}

}  // namespace archivers
