#include "archiver/output_area.h"

#include <gtest/gtest.h>

#include "screen/screen.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ScreenCells;
using testsupport::ScreenText;

constexpr int kLeft = 6, kTop = 9, kRight = 74, kBottom = 19;
constexpr std::uint8_t kAttr = 0x4F;

class OutputAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::Install({});
    screen::StartScreen();
    screen::OpenRunWindows();
    screen::OpenWindow(screen::WindowId::kCompression);
  }
  OutputArea Area() { return OutputArea(kLeft, kTop, kRight, kBottom, kAttr); }
};

TEST_F(OutputAreaTest, CursorOutsideTheAreaIsMovedIn) {
  screen::SetCursor(2, 24);
  OutputArea area = Area();
  area.Draw("x");
  EXPECT_EQ(screen::GetCell(6, 19).ch, 'x');
  EXPECT_EQ(screen::GetCell(6, 19).attr, kAttr);
  EXPECT_EQ(screen::Cursor().column, 7);
  EXPECT_EQ(screen::Cursor().row, 19);
}

// Each case starts at the area's top-left cell and shows the first 20 cells of
// the area's top row and the cursor afterwards.
TEST_F(OutputAreaTest, DrawingRules) {
  struct Case {
    std::string bytes;
    std::string row;  // the area's first 20 cells of row 9
    int column, row_at;
  };
  const Case cases[] = {
      {"abc\td", "abc     d           ", 15, 9},
      {"\t", "                    ", 14, 9},           // from the left column: 8 blanks
      {"12345678\tx", "12345678        x   ", 23, 9},  // on a stop: on to the next one
      {"ab\a", "ab                  ", 8, 9},          // bell: nothing written, no move
      {"abc\b\bX", "aX                  ", 8, 9},      // backspace blanks the cell it moves to
      {"\bq", "q                   ", 7, 9},           // no move at the left column
      {"abc\rZ", "Zbc                 ", 7, 9},
      {"ab\ncd", "ab                  ", 10, 10},  // line feed keeps the column
  };
  for (const Case& c : cases) {
    for (int row = kTop; row <= kBottom; ++row) {
      for (int col = kLeft; col <= kRight; ++col) screen::PutCell(col, row, {'.', 0x11});
    }
    screen::SetCursor(kLeft, kTop);
    OutputArea area = Area();
    area.Draw(c.bytes);
    std::string shown = ScreenText(kTop, kLeft, kLeft + 19);
    // Cells the drawing never touched still hold the fill.
    for (char& ch : shown) {
      if (ch == '.') ch = ' ';
    }
    EXPECT_EQ(shown, c.row) << c.bytes;
    EXPECT_EQ(screen::Cursor().column, c.column) << c.bytes;
    EXPECT_EQ(screen::Cursor().row, c.row_at) << c.bytes;
  }
}

TEST_F(OutputAreaTest, WrapsPastTheRightColumnAndTabFillsToTheEdge) {
  screen::SetCursor(kLeft, kTop);
  OutputArea area = Area();
  area.Draw(std::string(69, 'w') + "n");
  EXPECT_EQ(screen::GetCell(kRight, kTop).ch, 'w');
  EXPECT_EQ(screen::GetCell(kLeft, kTop + 1).ch, 'n');

  // Distance 65 from the left edge: the next stop lies past the right column,
  // so the blanks run to the edge and the cursor wraps.
  screen::SetCursor(kLeft + 65, kTop + 3);
  OutputArea tabbed = Area();
  tabbed.Draw("\tt");
  EXPECT_EQ(ScreenText(kTop + 3, kLeft + 65, kRight), "    ");
  EXPECT_EQ(screen::GetCell(kLeft, kTop + 4).ch, 't');
}

TEST_F(OutputAreaTest, ScrollingMovesOnlyTheArea) {
  const platform::CellGrid before = ScreenCells();
  screen::SetCursor(kLeft, kTop);
  OutputArea area = Area();
  std::string out;
  for (int i = 1; i <= 14; ++i) out += "line " + std::to_string(i) + "\r\n";
  area.Draw(out);
  // 14 lines and the final line feed: lines 5 to 14 on rows 9 to 18, row 19 blank.
  for (int i = 5; i <= 14; ++i) {
    const std::string text = "line " + std::to_string(i);
    EXPECT_EQ(ScreenText(kTop + i - 5, kLeft, kLeft + static_cast<int>(text.size()) - 1), text);
  }
  EXPECT_EQ(ScreenText(kBottom, kLeft, kRight), std::string(69, ' '));
  EXPECT_EQ(screen::GetCell(kLeft, kBottom).attr, kAttr);
  const platform::CellGrid after = ScreenCells();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (col >= kLeft && col <= kRight && row >= kTop && row <= kBottom) continue;
      const auto i = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      EXPECT_EQ(after[i], before[i]) << "column " << col << " row " << row;
    }
  }
}

}  // namespace
}  // namespace archiver
