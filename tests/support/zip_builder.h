// Zip archives made byte by byte on the test side, for tests of the program's
// zip reading: each member stored or deflated (zlib), every field of the
// local headers, the central directory and its end record where the tests
// can reach and damage it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ZipBuildMember {
  std::string name;
  std::string data;
  bool deflate = true;
};

struct BuiltZip {
  std::string bytes;
  std::vector<std::size_t> local_offsets;      // each member's local header
  std::vector<std::size_t> directory_entries;  // each member's central directory entry
  std::size_t directory_offset = 0;
  std::size_t end_offset = 0;  // the end of central directory record
};

BuiltZip BuildZip(const std::vector<ZipBuildMember>& members);

// Little-endian fields written over bytes of an archive.
void PutWord(std::string& bytes, std::size_t at, std::uint16_t value);
void PutDword(std::string& bytes, std::size_t at, std::uint32_t value);

}  // namespace testsupport
