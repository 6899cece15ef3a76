// A zip archive read through with two readers of their own: the system's
// unzip tests every member, and libzip reads every member to its end, which
// checks its CRC-32 and sizes. Tests see the members as libzip gave them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

struct ZipMemberRead {
  std::string bytes;
  std::uint16_t method = 0;  // 0 stored, 8 deflate, 12 bzip2
};

struct ZipRead {
  bool unzip_passed = false;  // `unzip -t` found no fault
  std::string unzip_output;
  std::string libzip_error;  // empty when libzip opened and read every member
  std::map<std::string, ZipMemberRead> members;

  bool Sound() const { return unzip_passed && libzip_error.empty(); }
};

ZipRead ReadZip(const std::string& archive);

// The path of the program NAME in a PATH directory; a test failure and the
// bare name when there is none.
std::string FindOnPath(const std::string& name);

}  // namespace testsupport
