// Showing the screen model. The model is 80 x 25 cells of a code page 437
// byte and a PC text attribute; a display only shows it. The terminal display
// draws every cell as its glyph, so no byte of board data ever reaches the
// terminal raw, and redraws only the cells that changed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using CellGrid = std::array<Cell, kScreenColumns * kScreenRows>;

class Display {
 public:
  virtual ~Display() = default;
  // Brings the shown screen up to the model; cursor is 1-based.
  virtual void Show(const CellGrid& cells, int cursor_column, int cursor_row) = 0;
  // The terminal bell.
  virtual void Bell() = 0;
  // Leaves the terminal usable: cursor below the 25 rows, colours reset.
  virtual void Leave() = 0;
};

// DESKMAIL_SCREEN=terminal or none; default terminal when standard output is
// a terminal. With NO_COLOR the terminal shows no colours, only brightness
// and reverse video.
std::unique_ptr<Display> MakeHostDisplay();

}  // namespace platform
