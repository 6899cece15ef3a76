// The packet checks that read archives: each through unzip and through
// libzip, which must agree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "support/qwk_expect.h"
#include "support/zip_reader.h"

namespace testsupport {
namespace {

std::string Capture(const std::string& command, int* status = nullptr) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = ::pclose(p);
    if (status != nullptr) *status = st;
  }
  return out;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

std::string ZipMember(const std::string& archive, const std::string& member) {
  int status = 0;
  const std::string listing = Capture("unzip -Z1 " + Quoted(archive) + " 2>/dev/null");
  std::istringstream names(listing);
  std::string name;
  bool present = false;
  while (std::getline(names, name)) present = present || name == member;
  if (!present) return "<missing>";
  const std::string bytes = Capture("unzip -p " + Quoted(archive) + " " + Quoted(member), &status);
  const ZipRead read = ReadZip(archive);
  EXPECT_TRUE(read.Sound()) << archive << ":\n" << read.unzip_output << read.libzip_error;
  const auto it = read.members.find(member);
  EXPECT_TRUE(it != read.members.end() && it->second.bytes == bytes)
      << "libzip does not read " << member << " as unzip does";
  return bytes;
}

std::string ZipListing(const std::string& archive) {
  std::istringstream names(Capture("unzip -Z1 " + Quoted(archive) + " 2>/dev/null"));
  std::set<std::string> sorted;
  std::string name;
  while (std::getline(names, name)) sorted.insert(name);
  std::string out;
  for (const auto& n : sorted) out += n + "\n";
  return out;
}

}  // namespace testsupport
