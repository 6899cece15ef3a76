// The packet checks that read archives: each through unzip and through
// libzip, which must agree (libzip alone where there is no unzip).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/qwk_expect.h"
#include "support/zip_reader.h"

namespace testsupport {
namespace {

std::vector<std::string> MemberNames(const std::string& archive) {
  if (auto names = UnzipListing(archive)) return *names;
  std::vector<std::string> names;
  for (const auto& [name, member] : ReadZip(archive).members) names.push_back(name);
  return names;
}

}  // namespace

std::string ZipMember(const std::string& archive, const std::string& member) {
  const std::vector<std::string> names = MemberNames(archive);
  if (std::find(names.begin(), names.end(), member) == names.end()) return "<missing>";
  const ZipRead read = ReadZip(archive);
  EXPECT_TRUE(read.Sound()) << archive << ":\n" << read.unzip_output << read.libzip_error;
  const auto it = read.members.find(member);
  const std::string libzip_bytes = it != read.members.end() ? it->second.bytes : "<missing>";
  const std::string bytes = UnzipMember(archive, member).value_or(libzip_bytes);
  EXPECT_EQ(libzip_bytes, bytes) << "libzip does not read " << member << " as unzip does";
  return bytes;
}

std::string ZipListing(const std::string& archive) {
  const std::vector<std::string> names = MemberNames(archive);
  const std::set<std::string> sorted(names.begin(), names.end());
  std::string out;
  for (const auto& n : sorted) out += n + "\n";
  return out;
}

}  // namespace testsupport
