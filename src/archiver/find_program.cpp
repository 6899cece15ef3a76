#include "archiver/find_program.h"

#include <vector>

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "screen/screen.h"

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

// Says why a candidate is not run. The path is shown as data: a name from a
// directory listing or PATH, its bytes as glyphs.
void ReportPassedOver(const std::string& file, platform::ProgramFitness fitness) {
  std::string_view why;
  switch (fitness) {
    case platform::ProgramFitness::kNotPlainExecutable:
      why = "not a plain executable file";
      break;
    case platform::ProgramFitness::kWritableByOthers:
      why = "writable by others than its owner";
      break;
    default:
      why = "owned by another user";
      break;
  }
  screen::ConsoleWriteData(file);
  screen::ConsoleWriteLine(" passed over: " + std::string(why));
}

}  // namespace

void SetOwnDirectoryForTesting(std::string host_dir) {
  OwnDirectoryOverride() = std::move(host_dir);
}

FoundProgram FindProgram(std::string_view name) {
  FoundProgram result;
  result.path = std::string(name);
  if (name.empty()) return result;
  std::vector<std::string> places;
  // The current directory by its absolute path, as the other places are.
  places.push_back(InDirectory(platform::CurrentDirectory(), name));
  const std::string own = OwnDirectory();
  if (!own.empty()) places.push_back(InDirectory(own, name));
  // PATH elements are separated by the host's list separator; empty ones are
  // passed over.
  const std::string path_var = platform::GetEnv("PATH").value_or("");
  std::size_t start = 0;
  while (start <= path_var.size()) {
    std::size_t end = path_var.find(platform::PathListSeparator(), start);
    if (end == std::string::npos) end = path_var.size();
    const std::string_view element = std::string_view(path_var).substr(start, end - start);
    if (!element.empty()) places.push_back(InDirectory(element, name));
    start = end + 1;
  }
  for (const std::string& place : places) {
    const platform::ProgramFile file = platform::CheckProgramFile(place);
    if (file.fitness == platform::ProgramFitness::kFit) return {true, file.path};
    if (file.fitness != platform::ProgramFitness::kMissing)
      ReportPassedOver(file.path, file.fitness);
  }
  return result;
}

}  // namespace archiver
