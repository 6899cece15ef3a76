#include "screen/screen.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/run_error.h"
#include "screen/screen_log.h"
#include "screen/windows.h"

namespace screen {
namespace {

using platform::kScreenColumns;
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
};

State& S() {
  static State state;
  return state;
}

Window& W(WindowId id) { return S().windows[static_cast<std::size_t>(id)]; }

std::uint8_t Pick(const ColourPair& pair) { return S().mono ? pair.mono : pair.colour; }

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

Cell& At(int column, int row) {
  return S().cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
}

void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  if (!OnScreen(column, row)) return;
  At(column, row) = Cell{ch, attr};
  S().dirty = true;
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

void ScrollRect(const Rect& r, std::uint8_t attr) { ScrollUp(r.left, r.top, r.right, r.bottom, attr); }

void LineFeed() {
  State& s = S();
  if (s.cursor_row >= s.rect.bottom) {
    ScrollRect(s.rect, s.text_attr);
  } else {
    ++s.cursor_row;
  }
}

void ConsoleChar(std::uint8_t c) {
  State& s = S();
  switch (c) {
    case 13:
      s.cursor_column = s.rect.left;
      break;
    case 10:
      LineFeed();
      break;
    case 8:
      if (s.cursor_column > s.rect.left) --s.cursor_column;
      break;
    case 7:
      Bell();
      break;
    default:
      Put(s.cursor_column, s.cursor_row, c, s.text_attr);
      if (++s.cursor_column > s.rect.right) {
        s.cursor_column = s.rect.left;
        LineFeed();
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
  platform::SetRunTimeErrorHook([](int code) {
    LogPicture("=== error " + std::to_string(code));
    Refresh();
  });
  platform::SetExitHook([] {
    if (S().display) S().display->Leave();
  });
}

void Refresh() {
  State& s = S();
  if (s.display && s.dirty) s.display->Show(s.cells, s.cursor_column, s.cursor_row);
  s.dirty = false;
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

bool WindowOpen(WindowId id) { return W(id).open; }

void WriteAt(WindowId id, int row, int column, std::uint8_t attr, std::string_view text) {
  const WindowLayout& l = *W(id).layout;
  const int screen_col = l.left + column - 1;
  const int screen_row = l.top + row - 1;
  if (screen_col > l.right || screen_row > l.bottom) return;
  const auto room = static_cast<std::size_t>(l.right - screen_col + 1);
  int col = screen_col;
  for (char c : text.substr(0, room)) Put(col++, screen_row, static_cast<std::uint8_t>(c), attr);
  Refresh();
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
  for (char c : text) ConsoleChar(static_cast<std::uint8_t>(c));
  S().dirty = true;
  Refresh();
}

void ConsoleWriteLine(std::string_view text) {
  for (char c : text) ConsoleChar(static_cast<std::uint8_t>(c));
  ConsoleChar(13);
  ConsoleChar(10);
  S().dirty = true;
  Refresh();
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

Cell GetCell(int column, int row) { return OnScreen(column, row) ? At(column, row) : Cell{}; }

void PutCell(int column, int row, Cell cell) { Put(column, row, cell.ch, cell.attr); }

void ScrollUp(int left, int top, int right, int bottom, std::uint8_t attr) {
  for (int row = top; row < bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (OnScreen(col, row) && OnScreen(col, row + 1)) At(col, row) = At(col, row + 1);
    }
  }
  for (int col = left; col <= right; ++col) Put(col, bottom, ' ', attr);
  S().dirty = true;
}

CursorPosition Cursor() { return {S().cursor_column, S().cursor_row}; }

void SetCursor(int column, int row) {
  S().cursor_column = column;
  S().cursor_row = row;
  S().dirty = true;
}

std::uint8_t TextAttribute() { return S().text_attr; }
std::uint8_t StartUpAttribute() { return S().startup_attr; }

void LogPicture(std::string_view head) { AppendScreenLog(head, S().cells); }

}  // namespace screen
