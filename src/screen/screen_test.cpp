/*
 * Drives the screen through its public functions and checks the resulting model cell by cell. The
 * model is shared by the whole program, so tests reset it with Install before StartScreen and,
 * where windows are wanted, OpenRunWindows. Console text then lands in the status window, the last
 * one opened, whose interior starts at column 5, row 15. Expected positions are screen
 * coordinates, while WriteAt and WriteCentred take rows and columns relative to a window's
 * interior. The display test at the end also checks what reaches a display and how often.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/windows.h"
#include "support/archiver_env.h"

namespace screen {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Empty devices mean a null display, so nothing is shown while the model works as usual.
    Install({});
    StartScreen();
    OpenRunWindows();
  }
  // Takes both end columns as included and returns raw code page bytes, so frame characters
  // compare as single chars.
  static std::string Row(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(GetCell(c, row).ch);
    return s;
  }
  static platform::CellGrid Snapshot() {
    platform::CellGrid g;
    // The 1-based position becomes a row-by-row index from 0: column 80 of row 25 is 24 * 80 + 79
    // = 1999.
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c)
        g[static_cast<std::size_t>((r - 1) * 80 + c - 1)] = GetCell(c, r);
    }
    return g;
  }
};

TEST_F(ScreenTest, FramesAndTitles) {
  // The frame lies one cell outside the interior of columns 5 to 75 and rows 2 to 11, hence
  // columns 4 and 76 and rows 1 and 12.
  EXPECT_EQ(GetCell(4, 1).ch, kFrameTopLeft);
  EXPECT_EQ(GetCell(76, 1).ch, kFrameTopRight);
  EXPECT_EQ(GetCell(4, 12).ch, kFrameBottomLeft);
  EXPECT_EQ(GetCell(76, 12).ch, kFrameBottomRight);
  EXPECT_EQ(GetCell(40, 24).ch, kFrameHorizontal);
  EXPECT_EQ(GetCell(4, 20).ch, kFrameVertical);
  EXPECT_EQ(GetCell(4, 20).attr, 0x18);
  // Titles are centred over the 71 interior columns: 15 characters start at 5 + (71 - 15) / 2 = 33
  // and end at 47.
  EXPECT_EQ(Row(1, 33, 47), " DeskMail v3.0 ");
  EXPECT_EQ(GetCell(33, 1).attr, 0x4E);
  EXPECT_EQ(GetCell(32, 1).ch, kFrameHorizontal);
  EXPECT_EQ(GetCell(48, 1).ch, kFrameHorizontal);
  EXPECT_EQ(Row(14, 36, 43), " Status ");
  // The producer notice sits centred on the banner's bottom frame line.
  const auto n = static_cast<int>(kProducerNotice.size());
  EXPECT_EQ(Row(12, 5 + (71 - n) / 2, 5 + (71 - n) / 2 + n - 1), kProducerNotice);
  EXPECT_EQ(GetCell(10, 5).attr, 0x1E);
  EXPECT_EQ(GetCell(10, 5).ch, ' ');
}

TEST_F(ScreenTest, ShadowChangesOnlyAttributes) {
  // Banner shadow: columns 77 and 78 of rows 2 to 12, row 13 from 6 to 78;
  // the status window covers row 14 on, so row 13 is still the banner's.
  for (int row = 2; row <= 12; ++row) {
    EXPECT_EQ(GetCell(77, row), (Cell{' ', 0x08}));
    EXPECT_EQ(GetCell(78, row), (Cell{' ', 0x08}));
  }
  // The shadow is two columns wide and one row high, and its bottom row starts two columns right
  // of the frame, so columns 79 and 5 keep the start-up attribute.
  EXPECT_EQ(GetCell(79, 5), (Cell{' ', 0x07}));
  EXPECT_EQ(GetCell(5, 13), (Cell{' ', 0x07}));
  EXPECT_EQ(GetCell(6, 13), (Cell{' ', 0x08}));
  EXPECT_EQ(GetCell(78, 25), (Cell{' ', 0x08}));
  EXPECT_EQ(GetCell(77, 14), (Cell{' ', 0x07}));  // status shadow starts at row 15
  EXPECT_EQ(GetCell(77, 15), (Cell{' ', 0x08}));
}

TEST_F(ScreenTest, ShadowKeepsCharactersBeneath) {
  WriteAt(WindowId::kStatus, 8, 1, 0x1F, "shadowed");  // row 22, columns 5 to 12
  OpenWindow(WindowId::kCompression);
  // Compression shadow: columns 77..78 of rows 8..21 and row 22 from 6 to 78.
  EXPECT_EQ(GetCell(77, 10).attr, 0x08);
  // The shadow row starts at column 6, so the first letter keeps its attribute while the second
  // keeps only its character.
  EXPECT_EQ(GetCell(5, 22), (Cell{'s', 0x1F}));
  EXPECT_EQ(GetCell(6, 22), (Cell{'h', 0x08}));
  EXPECT_EQ(GetCell(40, 22).attr, 0x08);
  EXPECT_EQ(GetCell(4, 22).ch, kFrameVertical);  // status left frame, not shadowed
  EXPECT_EQ(GetCell(4, 22).attr, 0x18);
  EXPECT_EQ(Row(7, 30, 49), " Compression Window ");
  EXPECT_EQ(GetCell(30, 7).attr, 0x70);
  EXPECT_EQ(GetCell(5, 10).attr, 0x4E);
  EXPECT_EQ(GetCell(4, 10).attr, 0x48);
}

TEST_F(ScreenTest, ClosingRestoresEveryCell) {
  // This text on screen row 9 and the status text on row 15 both lie under the compression window,
  // whose frame spans rows 7 to 21, so closing it has to bring back parts of two windows.
  WriteAt(WindowId::kBanner, 8, 1, 0x1F, "banner text");
  ConsoleWriteLine("status text");
  const auto before = Snapshot();
  const auto cursor = Cursor();
  OpenWindow(WindowId::kCompression);
  ConsoleWriteLine("inside the compression window");
  CloseWindow(WindowId::kCompression);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Cursor().column, cursor.column);
  EXPECT_EQ(Cursor().row, cursor.row);
  // The status window is current again, so the attribute has gone back from the red interior's
  // 0x4E.
  EXPECT_EQ(TextAttribute(), 0x1E);
}

TEST_F(ScreenTest, WriteCentredPositions) {
  // The first column is 5 + (71 - length) / 2, rounded down: 65 gives 8, and both 2 and 3 give 39.
  // A text of 90 is cut to 71 and fills the interior from column 5.
  struct Case {
    int length;
    int first_column;  // screen column
    int written;
  } cases[] = {{65, 8, 65}, {71, 5, 71}, {90, 5, 71}, {2, 39, 2}, {3, 39, 3}};
  for (const auto& c : cases) {
    // Each case needs a fresh screen, because a centred write leaves the ends of a longer earlier
    // one standing.
    Install({});
    StartScreen();
    OpenRunWindows();
    WriteCentred(WindowId::kBanner, 3, 0x1F, std::string(static_cast<std::size_t>(c.length), 'x'));
    EXPECT_EQ(GetCell(c.first_column - 1, 4).ch, c.first_column == 5 ? kFrameVertical : ' ')
        << c.length;
    EXPECT_EQ(GetCell(c.first_column, 4).ch, 'x') << c.length;
    EXPECT_EQ(GetCell(c.first_column + c.written - 1, 4).ch, 'x') << c.length;
    EXPECT_NE(GetCell(c.first_column + c.written, 4).ch, 'x') << c.length;
  }
}

TEST_F(ScreenTest, ShorterCentredLineLeavesLongerEnds) {
  // The 21 characters cover columns 30 to 50 and the 11 cover 35 to 45, which leaves five old ones
  // on each side.
  WriteCentred(WindowId::kBanner, 2, 0x1F, std::string(21, 'L'));
  WriteCentred(WindowId::kBanner, 2, 0x1F, std::string(11, 's'));
  EXPECT_EQ(Row(3, 30, 50), "LLLLL" + std::string(11, 's') + "LLLLL");
}

TEST_F(ScreenTest, WriteAtCutsAtInteriorEdgeAndBelow) {
  // Interior column 60 is screen column 64, so 12 of the 20 characters fit before the edge at 75.
  WriteAt(WindowId::kBanner, 3, 60, 0x1F, std::string(20, 'w'));
  EXPECT_EQ(Row(4, 64, 75), std::string(12, 'w'));
  EXPECT_EQ(GetCell(76, 4).ch, kFrameVertical);
  const auto before = Snapshot();
  // The banner has 10 interior rows and 71 columns, so row 11 and column 72 are the first
  // positions outside and must leave even the frame untouched.
  WriteAt(WindowId::kBanner, 11, 1, 0x1F, "below");
  WriteAt(WindowId::kBanner, 1, 72, 0x1F, "right");
  WriteCentred(WindowId::kBanner, 11, 0x1F, "below");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScreenTest, ConsoleScrollsOnlyInsideItsWindow) {
  const auto banner_before = Row(1, 1, 80) + Row(12, 1, 80);
  for (int i = 1; i <= 12; ++i) ConsoleWriteLine("line " + std::to_string(i));
  // Nine interior rows; twelve lines and a final line end leave lines 5..12.
  EXPECT_EQ(Row(15, 5, 11), "line 5 ");
  EXPECT_EQ(Row(22, 5, 11), "line 12");
  EXPECT_EQ(Row(23, 5, 11), "       ");
  EXPECT_EQ(GetCell(4, 15).ch, kFrameVertical);
  EXPECT_EQ(Row(14, 36, 43), " Status ");
  EXPECT_EQ(Row(1, 1, 80) + Row(12, 1, 80), banner_before);
}

TEST_F(ScreenTest, ConsoleControlCharacters) {
  // Backspace only steps the cursor back; the X written next is what replaces the c.
  ConsoleWrite("abc\bX");
  EXPECT_EQ(Row(15, 5, 8), "abX ");
  // A carriage return erases nothing, so only the first cell changes.
  ConsoleWrite("\rZ");
  EXPECT_EQ(Row(15, 5, 8), "ZbX ");
  const auto before = Snapshot();
  const auto cursor = Cursor();
  ConsoleWrite("\a");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Cursor().column, cursor.column);
  // The cursor stands at column 6 after the Z, so 70 characters fill the row and the last one
  // wraps to column 5 of row 16.
  ConsoleWrite(std::string(71, 'q'));  // wraps past the right column
  EXPECT_EQ(GetCell(75, 15).ch, 'q');
  EXPECT_EQ(GetCell(5, 16).ch, 'q');
}

// Data shows every byte as its glyph: nothing in it moves the cursor but
// as an ordinary character does, nothing rings; it wraps and scrolls as text.
TEST_F(ScreenTest, DataIsDrawnAsGlyphs) {
  // These 15 bytes fit on row 15, from column 5 to 19, so the check needs no wrapping.
  const std::string data = "a\rb\nc\bd\ae\tf\x1B[2J";
  const auto cursor = Cursor();
  ConsoleWriteData(data);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const int col = 5 + static_cast<int>(i);
    EXPECT_EQ(GetCell(col, 15), (Cell{static_cast<std::uint8_t>(data[i]), TextAttribute()})) << i;
  }
  EXPECT_EQ(Cursor().column, cursor.column + static_cast<int>(data.size()));
  EXPECT_EQ(Cursor().row, cursor.row);
  // Then the program's own line end, handled as ever.
  ConsoleWriteLine();
  EXPECT_EQ(Cursor().column, 5);
  EXPECT_EQ(Cursor().row, 16);
  // Wrapping and scrolling as ordinary text.
  for (int i = 0; i < 9; ++i) ConsoleWriteData(std::string(71, '\n'));
  // Nine full lines from row 16 and this text would end on row 25, two below the interior, so two
  // scrolls bring it to row 23.
  ConsoleWriteData("\r\r");
  EXPECT_EQ(Row(22, 5, 75), std::string(71, '\n'));
  EXPECT_EQ(Row(23, 5, 7), "\r\r ");
  EXPECT_EQ(Row(15, 5, 8), "\n\n\n\n");  // the first line scrolled away
}

// Console output takes runs of ordinary characters in one piece; that must
// leave the same cells and cursor as one character at a time, in a window,
// on the bare screen and from a cursor outside the rectangle.
TEST(ScreenConsoleTest, TextInOnePieceEqualsCharacterByCharacter) {
  std::string text;
  // Lengths run from 0 up to 84 (at i = 12), past both the 71 window columns and the 80 of the
  // bare screen, so long runs must wrap in either place.
  for (int i = 0; i < 40; ++i) {
    text += std::string(static_cast<std::size_t>(i * 7 % 90), static_cast<char>('a' + i % 26));
    // The test for 5 comes first, so i = 0 and i = 35, which match both, get the backspaces.
    text += i % 5 == 0 ? "\b\bx" : i % 7 == 0 ? "\ry" : "";
    text += i % 3 == 0 ? "\a\r\n" : "\r\n";
  }
  struct Start {
    bool windows;
    int column, row;
  };
  // Column 79 lies right of the status interior, which ends at 75; row 24 of the bare screen
  // brings on scrolling almost at once.
  for (const Start start :
       {Start{true, 5, 15}, Start{true, 79, 16}, Start{false, 1, 1}, Start{false, 75, 24}}) {
    platform::CellGrid cells[2];
    CursorPosition cursor[2];
    for (int whole = 0; whole < 2; ++whole) {
      Install({});
      StartScreen();
      if (start.windows) OpenRunWindows();
      // Set after the windows are opened, since opening them moves the cursor to the status
      // interior.
      SetCursor(start.column, start.row);
      if (whole == 1) {
        ConsoleWrite(text);
      } else {
        for (char c : text) ConsoleWrite(std::string_view(&c, 1));
      }
      for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
          cells[whole][static_cast<std::size_t>((r - 1) * 80 + c - 1)] = GetCell(c, r);
        }
      }
      cursor[whole] = Cursor();
    }
    EXPECT_EQ(cells[0], cells[1]) << start.column << "," << start.row;
    EXPECT_EQ(cursor[0].column, cursor[1].column);
    EXPECT_EQ(cursor[0].row, cursor[1].row);
  }
}

TEST_F(ScreenTest, EndLeavesBlankScreenInStartUpAttribute) {
  ConsoleWriteLine("something");
  CloseRunWindows();
  for (int r = 1; r <= 25; ++r) {
    // ASSERT ends the test at the first wrong cell instead of reporting up to 2000 of them.
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(GetCell(c, r), (Cell{' ', 0x07})) << c << "," << r;
  }
  EXPECT_EQ(Cursor().column, 1);
  EXPECT_EQ(Cursor().row, 1);
}

TEST(ScreenStartTest, StartUpAttributeDropsBlinkBit) {
  Install({});
  // StartScreen reads the cell under the cursor, here the top-left one: 0x9E without its top bit
  // is 0x1E.
  PutCell(1, 1, Cell{'x', 0x9E});
  StartScreen();
  EXPECT_EQ(StartUpAttribute(), 0x1E);
  EXPECT_EQ(GetCell(40, 12), (Cell{' ', 0x1E}));
  OpenRunWindows();
  CloseRunWindows();
  EXPECT_EQ(GetCell(40, 12), (Cell{' ', 0x1E}));
}

TEST(ScreenMonoTest, NoColorPicksMonoAttributes) {
  {
    // Stays set through Install, StartScreen and OpenRunWindows, so the windows are drawn under
    // it.
    const testsupport::ScopedEnv no_color("NO_COLOR", "1");
    Install({});
    StartScreen();
    OpenRunWindows();
  }
  EXPECT_EQ(GetCell(4, 5).attr, 0x07);   // frame
  EXPECT_EQ(GetCell(33, 1).attr, 0x70);  // title
  EXPECT_EQ(GetCell(77, 5).attr, 0x0F);  // shadow
  // The interior has the same value in both columns of the blue scheme, so it does not change in
  // mono.
  EXPECT_EQ(GetCell(10, 5).attr, 0x1E);  // interior
  Install({});
}

}  // namespace
}  // namespace screen

namespace screen {
namespace {

// A display that keeps what it was last shown.
class RecordingDisplay : public platform::Display {
 public:
  // The screen owns the display, so the count and the last grid live in the test and must outlive
  // it.
  explicit RecordingDisplay(int* shows, platform::CellGrid* last) : shows_(shows), last_(last) {}
  void Show(const platform::CellGrid& cells, int, int) override {
    ++*shows_;
    *last_ = cells;
  }
  void Bell() override {}
  void Leave() override {}

 private:
  int* shows_;
  platform::CellGrid* last_;
};

TEST(ScreenDisplayTest, ManySmallWritesAreShownTogetherAndPausesShowAll) {
  int shows = 0;
  platform::CellGrid shown{};
  Install({std::make_unique<RecordingDisplay>(&shows, &shown), nullptr});
  StartScreen();
  OpenRunWindows();
  // Leaves out the showings caused by opening the windows.
  const int before = shows;
  for (int i = 0; i < 2000; ++i)
    ConsoleWriteLine("Exporting msg from General " + std::to_string(i));
  // Showings are grouped by elapsed time, so the test sets only a loose upper bound, not an exact
  // count.
  EXPECT_LT(shows - before, 1000);
  Pause(0);
  // Makes sure the model holds text, so that the comparison below is not one of empty windows.
  EXPECT_EQ(GetCell(5, 22).ch, 'E');
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(shown[static_cast<std::size_t>((r - 1) * 80 + c - 1)], GetCell(c, r));
  }
  // Replaces the recording display while the locals it points to still exist.
  Install({});
}

}  // namespace
}  // namespace screen
