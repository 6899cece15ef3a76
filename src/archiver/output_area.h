// Drawing a child's console output into a rectangle of the screen model, the
// way the archivers' output shows in the compression window: bell ignored,
// backspace, tab stops every 8 columns from the area's left edge, line feed
// scrolling only the area, carriage return, and wrap past the right column.
#pragma once

#include <cstdint>
#include <string_view>

namespace archiver {

class OutputArea {
 public:
  // Screen columns and rows, 1-based and inclusive. The drawing cursor starts
  // at the screen cursor, moved into the area when it lies outside.
  OutputArea(int left, int top, int right, int bottom, std::uint8_t attr);

  // Draws the bytes and leaves the screen cursor where the drawing stopped.
  void Draw(std::string_view bytes);

 private:
  void DrawByte(std::uint8_t c);
  void Put(std::uint8_t c);  // at the cursor, then one column right (wrapping)
  void LineFeed();

  int left_, top_, right_, bottom_;
  std::uint8_t attr_;
  int column_, row_;
};

}  // namespace archiver
