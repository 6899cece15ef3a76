// What a QWK packet's files must hold, built on the test side from the
// format's documented layout, independent of the program's packet code.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

struct ExpectedHeader {
  char status = ' ';
  int number = 1;
  std::string date = "01-02-93";
  std::string time = "12:34";
  std::string to, from, subject;  // as stored; cut and upper-cased here
  int reference = 0;
  int blocks = 1;
  int conference = 1;
};

// The 128-byte header block.
std::string QwkHeader(const ExpectedHeader& h);
// The converted text (0xE3 line ends) cut into blocks, the last one padded.
std::string QwkTextBlocks(const std::string& converted);
// The number of 128-byte blocks the converted text takes.
int QwkBlocks(const std::string& converted);
// A 5-byte index record: the block number as a Microsoft Binary Format
// single, then the conference byte.
std::string NdxRecord(std::uint32_t block, std::uint8_t conference);

// A member of a zip archive read with the system's unzip; "<missing>" when
// the archive has no such member. The whole archive must also pass
// `unzip -t` and libzip's reading, which must give the same bytes.
std::string ZipMember(const std::string& archive, const std::string& member);
// The names of the members, sorted.
std::string ZipListing(const std::string& archive);

}  // namespace testsupport
