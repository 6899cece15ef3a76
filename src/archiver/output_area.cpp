#include "archiver/output_area.h"

#include <algorithm>

#include "screen/screen.h"

namespace archiver {
namespace {

constexpr int kTabWidth = 8;

}  // namespace

OutputArea::OutputArea(int left, int top, int right, int bottom, std::uint8_t attr)
    : left_(left), top_(top), right_(right), bottom_(bottom), attr_(attr) {
  const screen::CursorPosition cursor = screen::Cursor();
  column_ = std::clamp(cursor.column, left_, right_);
  row_ = std::clamp(cursor.row, top_, bottom_);
}

void OutputArea::Draw(std::string_view bytes) {
  for (char c : bytes) DrawByte(static_cast<std::uint8_t>(c));
  screen::SetCursor(column_, row_);
}

void OutputArea::DrawByte(std::uint8_t c) {
  switch (c) {
    case 7:  // the bell stays silent inside the area
      break;
    case 8:
      if (column_ > left_) {
        --column_;
        screen::PutCell(column_, row_, {' ', attr_});
      }
      break;
    case 9:
      do {
        Put(' ');
      } while ((column_ - left_) % kTabWidth != 0);
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      column_ = left_;
      break;
    default:
      Put(c);
  }
}

void OutputArea::Put(std::uint8_t c) {
  screen::PutCell(column_, row_, {c, attr_});
  if (++column_ > right_) {
    column_ = left_;
    LineFeed();
  }
}

void OutputArea::LineFeed() {
  if (row_ < bottom_) {
    ++row_;
  } else {
    screen::ScrollUp(left_, top_, right_, bottom_, attr_);
  }
}

}  // namespace archiver
