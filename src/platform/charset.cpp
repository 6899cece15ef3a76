#include "platform/charset.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <vector>

namespace platform {
namespace {

// The PC's symbols for the control bytes 1 to 31, shown where the byte stands
// in a cell.
constexpr std::array<const char*, 32> kControlGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

// Converts with iconv; false when any byte of the input cannot be converted.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> src(in.begin(), in.end());
  std::vector<char> dst(in.size() * 4 + 16);
  char* src_ptr = src.data();
  std::size_t src_left = src.size();
  char* dst_ptr = dst.data();
  std::size_t dst_left = dst.size();
  const std::size_t result = iconv(cd, &src_ptr, &src_left, &dst_ptr, &dst_left);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1) || src_left != 0) return false;
  out.assign(dst.data(), dst.size() - dst_left);
  return true;
}

// UTF-8 of each byte of the code page, built once from iconv for 128 to 255.
const std::array<std::string, 256>& GlyphTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) {
      if (b < 32) {
        t[static_cast<std::size_t>(b)] = kControlGlyphs[static_cast<std::size_t>(b)];
      } else if (b < 127) {
        t[static_cast<std::size_t>(b)] = std::string(1, static_cast<char>(b));
      } else if (b == 127) {
        t[127] = "⌂";
      } else {
        const char byte = static_cast<char>(b);
        std::string utf8;
        if (!Convert("UTF-8", "CP437", std::string_view(&byte, 1), utf8)) utf8.assign(1, '?');
        t[static_cast<std::size_t>(b)] = utf8;
      }
    }
    return t;
  }();
  return table;
}

bool IsAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Codes 128 to 165; 166 to 255 are unchanged.
constexpr std::array<std::uint8_t, 38> kUpper128 = {
    128, 154, 69, 65, 142, 65, 143, 128, 69,  69,  69,  73,  73,  73, 142, 143, 144, 146, 146,
    79,  153, 79, 85, 85,  89, 153, 154, 155, 156, 157, 158, 159, 65, 73,  79,  85,  165, 165};

}  // namespace

std::string HostTextToCp437(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  if (Convert("CP437", "UTF-8", utf8, out)) return out;
  return std::string(utf8);
}

std::string Cp437ToHostName(std::string_view cp437) {
  if (IsAscii(cp437)) return std::string(cp437);
  std::string out;
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += GlyphTable()[b];
    }
  }
  return out;
}

std::string_view Cp437Glyph(std::uint8_t byte) {
  return GlyphTable()[byte];
}

std::uint8_t CountryUpperCase(std::uint8_t byte) {
  if (byte >= 128 && byte <= 165) return kUpper128[byte - 128u];
  if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 32);
  return byte;
}

}  // namespace platform
