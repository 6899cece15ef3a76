/*
 * Appends one text picture of the screen model, glyphs first and attributes after, to the log file
 * that the environment names, and does nothing when the variable is unset or empty.
 */
#include "screen/screen_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/charset.h"

namespace screen {

void AppendScreenLog(std::string_view head, const platform::CellGrid& cells) {
  const char* path = std::getenv("DESKMAIL_SCREEN_LOG");
  if (path == nullptr || *path == '\0') return;
  static const char kHex[] = "0123456789ABCDEF";
  std::string out(head);
  out += '\n';
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int col = 0; col < platform::kScreenColumns; ++col) {
      const auto ch = cells[static_cast<std::size_t>(row * platform::kScreenColumns + col)].ch;
      out += platform::Cp437Glyph(ch);
    }
    out += '\n';
  }
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int col = 0; col < platform::kScreenColumns; ++col) {
      const auto attr = cells[static_cast<std::size_t>(row * platform::kScreenColumns + col)].attr;
      // High half first, so attribute 0x1E is written as 1E.
      out += kHex[attr >> 4];
      out += kHex[attr & 0x0F];
    }
    out += '\n';
  }
  // Append mode keeps the earlier pictures, and a file that cannot be opened is passed over
  // without a message.
  if (std::FILE* f = std::fopen(path, "ab")) {
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
  }
}

}  // namespace screen
