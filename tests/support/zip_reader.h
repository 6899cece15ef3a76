// A zip archive read through with two readers of their own: the system's
// unzip tests every member, and libzip reads every member to its end, which
// checks its CRC-32 and sizes. Tests see the members as libzip gave them.
// Windows has no system unzip: there libzip reads alone.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ZipMemberRead {
  std::string bytes;
  std::uint16_t method = 0;  // 0 stored, 8 deflate, 12 bzip2
};

struct ZipRead {
  bool unzip_passed = false;  // `unzip -t` found no fault (true where there is no unzip)
  std::string unzip_output;
  std::string libzip_error;  // empty when libzip opened and read every member
  std::map<std::string, ZipMemberRead> members;

  bool Sound() const { return unzip_passed && libzip_error.empty(); }
};

ZipRead ReadZip(const std::string& archive);

// The system's unzip, where the host has one (nullopt on Windows): the
// member names it lists, in its order, and one member's bytes as `unzip -p`
// gives them (empty when it cannot).
std::optional<std::vector<std::string>> UnzipListing(const std::string& archive);
std::optional<std::string> UnzipMember(const std::string& archive, const std::string& member);

// `unzip -tq` of the archive: whether it found no fault, and what it said.
std::optional<std::pair<bool, std::string>> UnzipTest(const std::string& archive);

// The path of the program NAME in a PATH directory; a test failure and the
// bare name when there is none. POSIX only.
std::string FindOnPath(const std::string& name);

}  // namespace testsupport
