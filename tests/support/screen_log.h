// Reads the pictures that DESKMAIL_SCREEN_LOG collects: a head line, 25 rows
// of glyphs, 25 rows of attributes in hex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Picture {
  std::string head;                  // "=== pause 2500" and the like
  std::vector<std::u32string> rows;  // 25 rows of 80 code points
  std::vector<std::string> attrs;    // 25 rows of 160 hex digits

  // Columns and rows 1-based, as on the screen.
  char32_t Char(int column, int row) const {
    return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
  std::uint8_t Attr(int column, int row) const;
  // The text of a row (ASCII cells only; others as '?'), columns from..to.
  std::string Text(int row, int from = 1, int to = 80) const;
  // True when the row holds the text starting at the column in that attribute.
  bool Shows(int row, int column, const std::string& text, std::uint8_t attr) const;
};

std::vector<Picture> ReadScreenLog(const std::string& path);

}  // namespace testsupport
