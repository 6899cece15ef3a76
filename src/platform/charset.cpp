#include "platform/charset.h"

#include <array>

namespace platform {
namespace {

// The PC's symbols for the control bytes 1 to 31, shown where the byte stands
// in a cell.
constexpr std::array<const char*, 32> kControlGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

// The Unicode characters of codes 128 to 255, the same on every host, so
// that names and texts convert alike wherever the program runs.
constexpr std::array<char16_t, 128> kHighCharacters = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The next character of UTF-8 at i, moving i past it; false for a byte that
// starts no valid character of up to three bytes (code page 437 has none
// beyond the basic plane).
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  if (b0 < 0x80) {
    cp = b0;
    len = 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1Fu;
    len = 2;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0Fu;
    len = 3;
  } else {
    return false;
  }
  if (i + len > s.size()) return false;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Overlong forms are no valid UTF-8.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800)) return false;
  i += len;
  return true;
}

// The code page's byte for a character above 127, or -1.
int HighByteOf(char32_t cp) {
  for (std::size_t k = 0; k < kHighCharacters.size(); ++k) {
    if (kHighCharacters[k] == cp) return static_cast<int>(0x80 + k);
  }
  return -1;
}

// UTF-8 of each byte of the code page, built once.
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
        AppendUtf8(kHighCharacters[static_cast<std::size_t>(b - 0x80)],
                   t[static_cast<std::size_t>(b)]);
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
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    if (!NextUtf8(utf8, i, cp)) return std::string(utf8);
    const int byte = cp < 0x80 ? static_cast<int>(cp) : HighByteOf(cp);
    if (byte < 0) return std::string(utf8);
    out += static_cast<char>(byte);
  }
  return out;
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
