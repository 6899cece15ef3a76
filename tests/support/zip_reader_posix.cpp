// The POSIX half of the zip readers: the system's unzip as the second one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/run_program.h"
#include "support/zip_reader.h"

namespace testsupport {
namespace {

// What the shell command writes to standard output.
std::string Capture(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path == nullptr ? "/usr/bin" : path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  ADD_FAILURE() << "the " << name << " program is not installed";
  return name;
}

std::optional<std::pair<bool, std::string>> UnzipTest(const std::string& archive) {
  const ProgramResult unzip = Run({FindOnPath("unzip"), {"-tq", archive}, {}, {}, "", ""});
  return std::pair(unzip.exit_code == 0, unzip.output);
}

std::optional<std::vector<std::string>> UnzipListing(const std::string& archive) {
  std::istringstream listing(Capture("unzip -Z1 " + Quoted(archive) + " 2>/dev/null"));
  std::vector<std::string> names;
  std::string name;
  while (std::getline(listing, name)) names.push_back(name);
  return names;
}

std::optional<std::string> UnzipMember(const std::string& archive, const std::string& member) {
  return Capture("unzip -p " + Quoted(archive) + " " + Quoted(member));
}

}  // namespace testsupport
