#include "support/qwk_expect.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "support/zip_reader.h"

namespace testsupport {
namespace {

std::string Field(std::string s, std::size_t width, bool upper) {
  s = s.substr(0, std::min(s.size(), width));
  if (upper) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
  }
  s.resize(width, ' ');
  return s;
}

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

std::string QwkHeader(const ExpectedHeader& h) {
  std::string b;
  b += h.status;
  b += Field(std::to_string(h.number), 7, false);
  b += Field(h.date, 8, false);
  b += Field(h.time, 5, false);
  b += Field(h.to, 25, true);
  b += Field(h.from, 25, true);
  b += Field(h.subject, 25, false);
  b += std::string(12, ' ');
  b += Field(h.reference == 0 ? "" : std::to_string(h.reference), 8, false);
  b += Field(std::to_string(h.blocks), 6, false);
  b += '\xE1';
  b += static_cast<char>(h.conference & 0xFF);
  b += static_cast<char>(h.conference >> 8);
  b += "   ";
  return b;
}

std::string QwkTextBlocks(const std::string& converted) {
  std::string s = converted;
  if (s.size() % 128 != 0) s.resize(s.size() + 128 - s.size() % 128, ' ');
  return s;
}

int QwkBlocks(const std::string& converted) {
  return static_cast<int>((converted.size() + 127) / 128);
}

std::string NdxRecord(std::uint32_t block, std::uint8_t conference) {
  // value = 0.1mmm... (binary) * 2^(exponent - 128), the leading 1 implied
  // and its place taken by the sign bit.
  int bits = 0;
  for (std::uint32_t v = block; v != 0; v >>= 1) ++bits;
  const std::uint32_t mantissa = bits <= 24 ? block << (24 - bits) : block >> (bits - 24);
  std::string r(5, '\0');
  if (block != 0) {
    r[0] = static_cast<char>(mantissa & 0xFF);
    r[1] = static_cast<char>((mantissa >> 8) & 0xFF);
    r[2] = static_cast<char>((mantissa >> 16) & 0x7F);
    r[3] = static_cast<char>(bits + 128);
  }
  r[4] = static_cast<char>(conference);
  return r;
}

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
