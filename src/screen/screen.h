// The console screen: an 80 x 25 model of code page 437 cells with three fixed
// framed windows (banner, status, compression), the console output stream
// into the current window, the beep, timed pauses and the key wait.
//
// All operations work on the model; the display (platform/display.h) only
// shows it. Rows and columns are 1-based; for the text operations they are
// relative to a window's interior. Nothing here fails: text that does not fit
// is cut at the interior's edge.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/display.h"

namespace platform {
class Clock;
class Keyboard;
}  // namespace platform

namespace screen {

using platform::Cell;

enum class WindowId { kBanner, kStatus, kCompression };

// The attributes the program writes with.
inline constexpr std::uint8_t kAttrTitleLine = 0x1F;  // bright white on blue
inline constexpr std::uint8_t kAttrError = 0x70;      // black on light grey

// Sets the screen up as at program start: the start-up attribute from the
// cell under the cursor (blink bit cleared), the whole screen cleared in it.
// The model starts as blanks in 0x07, so that is the start-up attribute.
void StartScreen();
// The two windows of every run: banner (with both titles), then status.
void OpenRunWindows();
// Status then banner closed, then the whole screen cleared in the start-up
// attribute with the cursor at the top-left.
void CloseRunWindows();

void OpenWindow(WindowId id);
void CloseWindow(WindowId id);
bool WindowOpen(WindowId id);

void WriteAt(WindowId id, int row, int column, std::uint8_t attr, std::string_view text);
void WriteCentred(WindowId id, int row, std::uint8_t attr, std::string_view text);

// The console output stream, into the current window at its output cursor in
// its interior attribute: CR, LF (scrolling), BS and bell handled.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});
// Text that comes from files (names, subjects, area names): every byte drawn
// as its glyph at the output cursor, control characters included, wrapping
// and scrolling as ordinary text does. Nothing in it moves the cursor
// otherwise or rings the bell.
void ConsoleWriteData(std::string_view bytes);

void Beep();                   // 700 Hz for 100 ms: the terminal bell and a 100 ms pause
void Pause(std::uint32_t ms);  // returns at once with DESKMAIL_NOPAUSE=1
int WaitForKey();
void ClearScreen();

// The model, for the child-output drawing and for tests.
Cell GetCell(int column, int row);
void PutCell(int column, int row, Cell cell);
// Scrolls a rectangle up one row; the new bottom row blank in attr.
void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr);
void Bell();  // the ordinary terminal bell
struct CursorPosition {
  int column;
  int row;
};
CursorPosition Cursor();
void SetCursor(int column, int row);
std::uint8_t TextAttribute();
std::uint8_t StartUpAttribute();
// Shows the model on the display now (the display is also brought up to date
// at every pause, key wait, window change and end).
void Refresh();
// Shows it when the last showing is more than a moment ago: for output that
// comes in many small pieces (console lines, counters, a child's output).
void RefreshSoon();

// Logs a picture of the model to DESKMAIL_SCREEN_LOG with the given head line
// ("=== pause 2500", "=== end 0", ...), when that variable is set.
void LogPicture(std::string_view head);

// The devices behind the screen. Install replaces them (tests pass fakes; a
// null display shows nothing); the model is reset to its start-up state.
struct Devices {
  std::unique_ptr<platform::Display> display;
  platform::Keyboard* keyboard = nullptr;  // not owned; null: the host keyboard
};
void Install(Devices devices);
// Installs the host devices from the environment: DESKMAIL_SCREEN, NO_COLOR,
// DESKMAIL_SCREEN_LOG; and hooks the run-time error end.
void InstallHost();

}  // namespace screen
