#include "screen/screen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/run_error.h"
#include "screen/screen_log.h"
#include "screen/windows.h"

namespace screen {
namespace {

using platform::kScreenColumns;

constexpr std::chrono::milliseconds kRedrawInterval{40};
using platform::kScreenRows;

struct Rect {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
};

struct SavedState {
  Rect rect;
  std::uint8_t attr = 0x07;
  int cursor_column = 1, cursor_row = 1;
};

struct SavedCell {
  int column, row;
  Cell cell;
};

struct Window {
  const WindowLayout* layout = nullptr;
  int out_column = 0, out_row = 0;  // the output cursor
  bool open = false;
  std::vector<SavedCell> saved_cells;
  SavedState saved_state;
  std::optional<WindowId> previous;
};

struct State {
  platform::CellGrid cells{};
  int cursor_column = 1, cursor_row = 1;
  Rect rect;
  std::uint8_t text_attr = 0x07;
  std::uint8_t startup_attr = 0x07;
  bool mono = false;
  std::array<Window, 3> windows;
  std::optional<WindowId> current;
  std::unique_ptr<platform::Display> display;
  platform::Keyboard* keyboard = nullptr;
  bool dirty = true;
  std::chrono::steady_clock::time_point last_show{};
};

// The screen is one per process on purpose: there is one console, and every
// subsystem draws on it. Tests install their own devices with Install.
State& S() {
  static State state;
  return state;
}

Window& W(WindowId id) {
  return S().windows[static_cast<std::size_t>(id)];
}

std::uint8_t Pick(const ColourPair& pair) {
  return S().mono ? pair.mono : pair.colour;
}

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

std::size_t Index(int column, int row) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
}

Cell& At(int column, int row) {
  return S().cells[Index(column, row)];
}

// The console output writes many cells a line: those paths take the state
// once instead of for every cell.
void Put(State& s, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  if (!OnScreen(column, row)) return;
  s.cells[Index(column, row)] = Cell{ch, attr};
  s.dirty = true;
}

void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  Put(S(), column, row, ch, attr);
}

// Every cell a window covers when open: frame, interior, then the shadow.
template <typename F>
void ForEachCovered(const WindowLayout& l, F f) {
  const int fl = l.left - 1, fr = l.right + 1, ft = l.top - 1, fb = l.bottom + 1;
  for (int row = ft; row <= fb; ++row) {
    for (int col = fl; col <= fr; ++col) f(col, row);
  }
  for (int row = ft + 1; row <= fb; ++row) {
    f(fr + 1, row);
    f(fr + 2, row);
  }
  for (int col = fl + 2; col <= fr + 2; ++col) f(col, fb + 1);
}

void DrawTitle(const WindowLayout& l, int row, std::string_view title, std::uint8_t attr) {
  const int width = l.right - l.left + 1;
  const int len = static_cast<int>(title.size());
  int col = l.left + (len < width ? (width - len) / 2 : 0);
  for (char c : title.substr(0, static_cast<std::size_t>(width))) {
    Put(col++, row, static_cast<std::uint8_t>(c), attr);
  }
}

void ScrollRect(const Rect& r, std::uint8_t attr) {
  ScrollUp(r.left, r.top, r.right, r.bottom, attr);
}

void LineFeed(State& s) {
  if (s.cursor_row >= s.rect.bottom) {
    ScrollRect(s.rect, s.text_attr);
  } else {
    ++s.cursor_row;
  }
}

// A byte drawn as its glyph at the output cursor, which moves on, wrapping
// at the rectangle's right column.
void ConsoleGlyph(State& s, std::uint8_t c) {
  Put(s, s.cursor_column, s.cursor_row, c, s.text_attr);
  if (++s.cursor_column > s.rect.right) {
    s.cursor_column = s.rect.left;
    LineFeed(s);
  }
}

void ConsoleChar(State& s, std::uint8_t c) {
  switch (c) {
    case 13:
      s.cursor_column = s.rect.left;
      break;
    case 10:
      LineFeed(s);
      break;
    case 8:
      if (s.cursor_column > s.rect.left) --s.cursor_column;
      break;
    case 7:
      Bell();
      break;
    default:
      ConsoleGlyph(s, c);
  }
}

// CR, LF, BS and bell: the characters the console output does not write.
bool IsConsoleControl(std::uint8_t c) {
  constexpr unsigned kControls = 1u << 13 | 1u << 10 | 1u << 8 | 1u << 7;
  return c < 14 && ((kControls >> c) & 1u) != 0;
}

// How the console output takes the control characters of a text: handled
// (the program's own texts), or drawn as glyphs like any other byte (data).
enum class Controls { kHandled, kAsGlyphs };

// The console output of a text: a run of ordinary characters that lies on
// the screen goes into the cursor's row up to the rectangle's right column in
// one piece, with the same cells and cursor as character by character.
void ConsoleText(State& s, std::string_view text, Controls controls) {
  const bool handled = controls == Controls::kHandled;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    const int last = std::min(s.rect.right, kScreenColumns);
    if ((handled && IsConsoleControl(c)) || !OnScreen(s.cursor_column, s.cursor_row) ||
        s.cursor_column > last) {
      if (handled) {
        ConsoleChar(s, c);
      } else {
        ConsoleGlyph(s, c);
      }
      ++i;
      continue;
    }
    const std::size_t room =
        std::min(static_cast<std::size_t>(last - s.cursor_column + 1), text.size() - i);
    Cell* cell = &s.cells[Index(s.cursor_column, s.cursor_row)];
    std::size_t n = 0;
    for (; n < room; ++n) {
      const auto ch = static_cast<std::uint8_t>(text[i + n]);
      if (handled && IsConsoleControl(ch)) break;
      cell[n] = Cell{ch, s.text_attr};
    }
    s.dirty = true;
    i += n;
    s.cursor_column += static_cast<int>(n);
    if (s.cursor_column > s.rect.right) {
      s.cursor_column = s.rect.left;
      LineFeed(s);
    }
  }
}

bool NoPause() {
  const char* v = std::getenv("DESKMAIL_NOPAUSE");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

void ResetModel() {
  State& s = S();
  s.cells.fill(Cell{' ', 0x07});
  s.cursor_column = s.cursor_row = 1;
  s.rect = Rect{};
  s.text_attr = s.startup_attr = 0x07;
  s.current.reset();
  const WindowLayout* layouts[3] = {&kBannerLayout, &kStatusLayout, &kCompressionLayout};
  for (std::size_t i = 0; i < 3; ++i) {
    s.windows[i] = Window{};
    s.windows[i].layout = layouts[i];
    s.windows[i].out_column = layouts[i]->left;
    s.windows[i].out_row = layouts[i]->top;
  }
  const char* no_color = std::getenv("NO_COLOR");
  s.mono = no_color != nullptr && *no_color != '\0';
  s.dirty = true;
}

}  // namespace

void Install(Devices devices) {
  S().display = std::move(devices.display);
  S().keyboard = devices.keyboard;
  ResetModel();
}

void InstallHost() {
  Install({platform::MakeHostDisplay(), nullptr});
  platform::SetRunTimeErrorHook([](int code, std::string_view /*dos_path*/) {
    LogPicture("=== error " + std::to_string(code));
    Refresh();
  });
  platform::SetExitHook([] {
    if (S().display) S().display->Leave();
  });
}

void Refresh() {
  State& s = S();
  if (s.display && s.dirty) {
    s.display->Show(s.cells, s.cursor_column, s.cursor_row);
    s.last_show = std::chrono::steady_clock::now();
  }
  s.dirty = false;
}

void RefreshSoon() {
  State& s = S();
  if (!s.display || !s.dirty) return;
  // A line a message would redraw the terminal tens of thousands of times in
  // an export; what changes within a moment is shown together. Pauses, key
  // waits, windows and the end always show the model as it stands.
  if (std::chrono::steady_clock::now() - s.last_show >= kRedrawInterval) Refresh();
}

void StartScreen() {
  State& s = S();
  s.startup_attr = static_cast<std::uint8_t>(At(s.cursor_column, s.cursor_row).attr & 0x7F);
  s.text_attr = s.startup_attr;
  ClearScreen();
}

void OpenRunWindows() {
  OpenWindow(WindowId::kBanner);
  OpenWindow(WindowId::kStatus);
}

void CloseRunWindows() {
  CloseWindow(WindowId::kStatus);
  CloseWindow(WindowId::kBanner);
  S().text_attr = S().startup_attr;
  ClearScreen();
}

void OpenWindow(WindowId id) {
  State& s = S();
  Window& w = W(id);
  if (w.open) return;
  const WindowLayout& l = *w.layout;
  if (s.current) {
    Window& cur = W(*s.current);
    cur.out_column = s.cursor_column;
    cur.out_row = s.cursor_row;
  }
  w.saved_state = {s.rect, s.text_attr, s.cursor_column, s.cursor_row};
  w.previous = s.current;
  w.saved_cells.clear();
  ForEachCovered(l, [&](int col, int row) {
    if (OnScreen(col, row)) w.saved_cells.push_back({col, row, At(col, row)});
  });
  s.rect = {l.left, l.top, l.right, l.bottom};
  s.text_attr = Pick(l.scheme->interior);
  s.cursor_column = w.out_column;
  s.cursor_row = w.out_row;
  for (int row = l.top; row <= l.bottom; ++row) {
    for (int col = l.left; col <= l.right; ++col) Put(col, row, ' ', s.text_attr);
  }
  const std::uint8_t frame = Pick(l.scheme->frame);
  const int fl = l.left - 1, fr = l.right + 1, ft = l.top - 1, fb = l.bottom + 1;
  Put(fl, ft, kFrameTopLeft, frame);
  Put(fr, ft, kFrameTopRight, frame);
  Put(fl, fb, kFrameBottomLeft, frame);
  Put(fr, fb, kFrameBottomRight, frame);
  for (int col = fl + 1; col < fr; ++col) {
    Put(col, ft, kFrameHorizontal, frame);
    Put(col, fb, kFrameHorizontal, frame);
  }
  for (int row = ft + 1; row < fb; ++row) {
    Put(fl, row, kFrameVertical, frame);
    Put(fr, row, kFrameVertical, frame);
  }
  const std::uint8_t title = Pick(l.scheme->title);
  DrawTitle(l, ft, l.top_title, title);
  if (!l.bottom_title.empty()) DrawTitle(l, fb, l.bottom_title, title);
  const std::uint8_t shadow = Pick(l.scheme->shadow);
  for (int row = ft + 1; row <= fb; ++row) {
    for (int col : {fr + 1, fr + 2}) {
      if (OnScreen(col, row)) At(col, row).attr = shadow;
    }
  }
  for (int col = fl + 2; col <= fr + 2; ++col) {
    if (OnScreen(col, fb + 1)) At(col, fb + 1).attr = shadow;
  }
  w.open = true;
  s.current = id;
  s.dirty = true;
  Refresh();
}

void CloseWindow(WindowId id) {
  State& s = S();
  Window& w = W(id);
  if (!w.open) return;
  if (s.current == id) {
    w.out_column = s.cursor_column;
    w.out_row = s.cursor_row;
  }
  for (const SavedCell& c : w.saved_cells) At(c.column, c.row) = c.cell;
  w.open = false;
  if (w.previous && W(*w.previous).open) {
    const Window& prev = W(*w.previous);
    const WindowLayout& l = *prev.layout;
    s.rect = {l.left, l.top, l.right, l.bottom};
    s.text_attr = Pick(l.scheme->interior);
    s.cursor_column = prev.out_column;
    s.cursor_row = prev.out_row;
    s.current = w.previous;
  } else {
    s.rect = w.saved_state.rect;
    s.text_attr = w.saved_state.attr;
    s.cursor_column = w.saved_state.cursor_column;
    s.cursor_row = w.saved_state.cursor_row;
    s.current.reset();
  }
  s.dirty = true;
  Refresh();
}

bool WindowOpen(WindowId id) {
  return W(id).open;
}

void WriteAt(WindowId id, int row, int column, std::uint8_t attr, std::string_view text) {
  const WindowLayout& l = *W(id).layout;
  const int screen_col = l.left + column - 1;
  const int screen_row = l.top + row - 1;
  if (screen_col > l.right || screen_row > l.bottom) return;
  const auto room = static_cast<std::size_t>(l.right - screen_col + 1);
  State& s = S();
  int col = screen_col;
  for (char c : text.substr(0, room)) Put(s, col++, screen_row, static_cast<std::uint8_t>(c), attr);
  RefreshSoon();
}

void WriteCentred(WindowId id, int row, std::uint8_t attr, std::string_view text) {
  const WindowLayout& l = *W(id).layout;
  const int width = l.right - l.left + 1;
  const int len = static_cast<int>(text.size());
  if (len >= width) {
    WriteAt(id, row, 1, attr, text.substr(0, static_cast<std::size_t>(width)));
  } else {
    WriteAt(id, row, 1 + (width - len) / 2, attr, text);
  }
}

void ConsoleWrite(std::string_view text) {
  State& s = S();
  ConsoleText(s, text, Controls::kHandled);
  s.dirty = true;
  RefreshSoon();
}

void ConsoleWriteData(std::string_view bytes) {
  State& s = S();
  ConsoleText(s, bytes, Controls::kAsGlyphs);
  s.dirty = true;
  RefreshSoon();
}

void ConsoleWriteLine(std::string_view text) {
  State& s = S();
  ConsoleText(s, text, Controls::kHandled);
  ConsoleChar(s, 13);
  ConsoleChar(s, 10);
  s.dirty = true;
  RefreshSoon();
}

void Bell() {
  if (S().display) S().display->Bell();
}

void Beep() {
  Bell();
  if (!NoPause()) platform::CurrentClock().SleepMs(100);
}

void Pause(std::uint32_t ms) {
  LogPicture("=== pause " + std::to_string(ms));
  Refresh();
  if (!NoPause()) platform::CurrentClock().SleepMs(ms);
}

int WaitForKey() {
  LogPicture("=== key");
  Refresh();
  platform::Keyboard& k = S().keyboard != nullptr ? *S().keyboard : platform::HostKeyboard();
  return k.ReadKey();
}

void ClearScreen() {
  State& s = S();
  for (int row = s.rect.top; row <= s.rect.bottom; ++row) {
    for (int col = s.rect.left; col <= s.rect.right; ++col) Put(col, row, ' ', s.text_attr);
  }
  s.cursor_column = s.rect.left;
  s.cursor_row = s.rect.top;
  s.dirty = true;
  Refresh();
}

Cell GetCell(int column, int row) {
  return OnScreen(column, row) ? At(column, row) : Cell{};
}

void PutCell(int column, int row, Cell cell) {
  Put(column, row, cell.ch, cell.attr);
}

namespace {

void CopyCells(Cell* to, const Cell* from, std::size_t n) {
  static_assert(std::is_trivially_copyable_v<Cell>);
  std::memmove(to, from, n * sizeof(Cell));
}

// A cell pair does not fill as bytes, so the row is filled by doubling what
// is already filled: a handful of copies instead of a store per cell, for
// the blank row every scroll of the status window brings in.
void FillCells(Cell* to, std::size_t n, Cell cell) {
  if (n == 0) return;
  to[0] = cell;
  for (std::size_t done = 1; done < n;) {
    const std::size_t more = std::min(done, n - done);
    CopyCells(to + done, to, more);
    done += more;
  }
}

}  // namespace

void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) {
  // The console output scrolls the status window once a line: each row moves
  // as one piece, and only the part of the rectangle that lies on the screen.
  State& s = S();
  const int first_col = std::max(left, 1), last_col = std::min(right, kScreenColumns);
  if (first_col <= last_col) {
    const auto width = static_cast<std::size_t>(last_col - first_col + 1);
    for (int row = std::max(top, 1); row < bottom && row < kScreenRows; ++row) {
      Cell* to = &s.cells[Index(first_col, row)];
      CopyCells(to, to + kScreenColumns, width);
    }
    if (bottom >= 1 && bottom <= kScreenRows) {
      FillCells(&s.cells[Index(first_col, bottom)], width, Cell{' ', attr});
    }
  }
  s.dirty = true;
}

CursorPosition Cursor() {
  return {S().cursor_column, S().cursor_row};
}

void SetCursor(int column, int row) {
  S().cursor_column = column;
  S().cursor_row = row;
  S().dirty = true;
}

std::uint8_t TextAttribute() {
  return S().text_attr;
}
std::uint8_t StartUpAttribute() {
  return S().startup_attr;
}

void LogPicture(std::string_view head) {
  AppendScreenLog(head, S().cells);
}

}  // namespace screen
