#include "support/qwk_expect.h"

#include <algorithm>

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

}  // namespace testsupport
