#include "archiver/find_program.h"

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace archiver {
namespace {

std::string& OwnDirectoryOverride() {
  static std::string dir;
  return dir;
}

// The program's own directory as a path the file helpers take.
std::string OwnDirectory() {
  const std::string& over = OwnDirectoryOverride();
  return platform::HostTextToCp437(over.empty() ? platform::ProgramDirectory() : over);
}

// The directory with a separator added when it does not end in one, then
// the name.
std::string InDirectory(std::string_view dir, std::string_view name) {
  std::string path(dir);
  const char last = path.back();
  if (last != '/' && last != '\\') path += '/';
  path += name;
  return path;
}

}  // namespace

void SetOwnDirectoryForTesting(std::string host_dir) {
  OwnDirectoryOverride() = std::move(host_dir);
}

FoundProgram FindProgram(std::string_view name) {
  FoundProgram result;
  result.path = std::string(name);
  if (name.empty()) return result;
  if (platform::FileExists(name)) {
    result.found = true;
    return result;
  }
  const std::string own = OwnDirectory();
  if (!own.empty() && platform::FileExists(InDirectory(own, name))) {
    result = {true, InDirectory(own, name)};
    return result;
  }
  // PATH elements are separated by ':' on the host; empty ones are passed over.
  const std::string path_var = platform::GetEnv("PATH").value_or("");
  std::size_t start = 0;
  while (start <= path_var.size()) {
    std::size_t end = path_var.find(':', start);
    if (end == std::string::npos) end = path_var.size();
    const std::string_view element = std::string_view(path_var).substr(start, end - start);
    if (!element.empty() && platform::FileExists(InDirectory(element, name))) {
      result = {true, InDirectory(element, name)};
      return result;
    }
    start = end + 1;
  }
  return result;
}

}  // namespace archiver
