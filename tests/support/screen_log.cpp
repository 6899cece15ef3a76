#include "support/screen_log.h"

#include <fstream>

namespace testsupport {
namespace {

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    out += cp;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace

std::uint8_t Picture::Attr(int column, int row) const {
  const std::string& line = attrs[static_cast<std::size_t>(row - 1)];
  return static_cast<std::uint8_t>(
      std::stoi(line.substr(static_cast<std::size_t>(2 * (column - 1)), 2), nullptr, 16));
}

std::string Picture::Text(int row, int from, int to) const {
  std::string out;
  for (int col = from; col <= to; ++col) {
    const char32_t c = Char(col, row);
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

bool Picture::Shows(int row, int column, const std::string& text, std::uint8_t attr) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int col = column + static_cast<int>(i);
    if (col > 80) return false;
    if (Char(col, row) != static_cast<unsigned char>(text[i]) || Attr(col, row) != attr)
      return false;
  }
  return true;
}

std::vector<Picture> ReadScreenLog(const std::string& path) {
  std::vector<Picture> pictures;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) != 0) continue;
    Picture p;
    p.head = line;
    for (int i = 0; i < 25 && std::getline(in, line); ++i) p.rows.push_back(DecodeUtf8(line));
    for (int i = 0; i < 25 && std::getline(in, line); ++i) p.attrs.push_back(line);
    pictures.push_back(std::move(p));
  }
  return pictures;
}

}  // namespace testsupport
