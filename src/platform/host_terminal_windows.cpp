// The Windows half of standard output: a console takes the display's text as
// wide characters (so its code page does not matter) and its escape
// sequences through virtual-terminal processing; a console without that is
// drawn through the plain console calls; anything else gets the bytes.
#include <windows.h>

#include <string>

#include "platform/charset.h"
#include "platform/host_terminal.h"
#include "platform/windows_host.h"

namespace platform {
namespace {

HANDLE Output() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode) != 0;
}

void WriteWide(HANDLE h, const std::wstring& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    if (!::WriteConsoleW(h, text.data() + done, static_cast<DWORD>(text.size() - done), &n,
                         nullptr) ||
        n == 0) {
      return;
    }
    done += n;
  }
}

// The screen model through the console's own calls, for a console that
// takes no escape sequences. The PC's attributes are the console's own.
class ConsoleDisplay : public Display {
 public:
  explicit ConsoleDisplay(bool mono) : mono_(mono) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(Output(), &info)) {
      left_ = info.srWindow.Left;
      top_ = info.srWindow.Top;
    }
  }

  void Show(const CellGrid& cells, int cursor_column, int cursor_row) override {
    const HANDLE out = Output();
    for (int row = 0; row < kScreenRows; ++row) {
      int col = 0;
      while (col < kScreenColumns) {
        const std::size_t i = static_cast<std::size_t>(row * kScreenColumns + col);
        if (drawn_valid_ && shown_[i] == cells[i]) {
          ++col;
          continue;
        }
        // A run of changed cells of one attribute in one call.
        const std::uint8_t attr = cells[i].attr;
        std::wstring run;
        const int start = col;
        while (col < kScreenColumns) {
          const std::size_t k = static_cast<std::size_t>(row * kScreenColumns + col);
          if ((drawn_valid_ && shown_[k] == cells[k]) || cells[k].attr != attr) break;
          run += WideFromUtf8(Cp437Glyph(cells[k].ch));
          shown_[k] = cells[k];
          ++col;
        }
        ::SetConsoleCursorPosition(out, At(start, row));
        ::SetConsoleTextAttribute(out, ConsoleAttribute(attr));
        WriteWide(out, run);
      }
    }
    drawn_valid_ = true;
    ::SetConsoleTextAttribute(out, 0x07);
    ::SetConsoleCursorPosition(out, At(cursor_column - 1, cursor_row - 1));
    started_ = true;
  }

  void Bell() override { ::MessageBeep(0xFFFFFFFF); }

  void Leave() override {
    if (!started_) return;
    const HANDLE out = Output();
    ::SetConsoleTextAttribute(out, 0x07);
    ::SetConsoleCursorPosition(out, At(0, kScreenRows - 1));
    WriteWide(out, L"\r\n");
  }

 private:
  COORD At(int column, int row) const {
    return COORD{static_cast<SHORT>(left_ + column), static_cast<SHORT>(top_ + row)};
  }

  WORD ConsoleAttribute(std::uint8_t attr) const {
    if (!mono_) return static_cast<WORD>(attr & 0x7F);
    // Black and white: brightness kept, a light background as reverse.
    WORD a = (attr & 0x08) != 0 ? 0x0F : 0x07;
    if (((attr >> 4) & 0x07) == 7) a = 0x70;
    return a;
  }

  bool mono_;
  SHORT left_ = 0;
  SHORT top_ = 0;
  bool started_ = false;
  bool drawn_valid_ = false;
  CellGrid shown_{};
};

}  // namespace

namespace {

void WriteAllTo(HANDLE out, std::string_view bytes) {
  if (IsConsole(out)) {
    WriteWide(out, WideFromUtf8(bytes));
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!::WriteFile(out, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                     nullptr) ||
        n == 0) {
      return;
    }
    done += n;
  }
}

}  // namespace

void WriteToStandardOutput(std::string_view bytes) {
  WriteAllTo(Output(), bytes);
}

void WriteToStandardError(std::string_view bytes) {
  WriteAllTo(::GetStdHandle(STD_ERROR_HANDLE), bytes);
}

bool StandardOutputIsTerminal() {
  return IsConsole(Output());
}

bool PrepareTerminalOutput() {
  const HANDLE out = Output();
  DWORD mode = 0;
  if (!::GetConsoleMode(out, &mode)) return true;  // no console: the bytes as they are
  return ::SetConsoleMode(out,
                          mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::unique_ptr<Display> MakeConsoleDisplay(bool mono) {
  return std::make_unique<ConsoleDisplay>(mono);
}

}  // namespace platform
