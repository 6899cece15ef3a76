// The one place that knows terminal escape codes: shows the screen model on
// an ANSI terminal, every cell as its code page 437 glyph in UTF-8, redrawing
// only the cells that changed since the last Show.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/charset.h"
#include "platform/display.h"
#include "platform/host_terminal.h"
#include "platform/signal_end.h"

namespace platform {
namespace {

// PC colour numbers to ANSI colour numbers.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kLeaveSequence[] = "\x1b[0m\x1b[25;1H\r\n";

// An interrupt or hang-up ends the program as before, but leaves the
// terminal's colours reset and the cursor below the screen.
void LeaveOnSignal(int /*signal*/) {
  WriteToStandardOutput(std::string_view(kLeaveSequence, sizeof kLeaveSequence - 1));
}

void InstallLeaveHandlers() {
  SetSignalEndLeave(LeaveOnSignal);
  InstallSignalEnd();
}

void WriteAll(const std::string& s) {
  WriteToStandardOutput(s);
}

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(bool mono) : mono_(mono) {}

  void Show(const CellGrid& cells, int cursor_column, int cursor_row) override {
    std::string out;
    if (!started_) {
      out += "\x1b[0m\x1b[2J";
      started_ = true;
      InstallLeaveHandlers();
    }
    int last_attr = -1;
    int next_col = -1, next_row = -1;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        const std::size_t i = static_cast<std::size_t>((row - 1) * kScreenColumns + col - 1);
        const Cell& c = cells[i];
        if (drawn_valid_ && shown_[i] == c) continue;
        if (col != next_col || row != next_row) {
          out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
        }
        if (c.attr != last_attr) {
          out += Sgr(c.attr);
          last_attr = c.attr;
        }
        out += Cp437Glyph(c.ch);
        shown_[i] = c;
        next_col = col + 1;
        next_row = row;
      }
    }
    drawn_valid_ = true;
    out += "\x1b[0m\x1b[" + std::to_string(cursor_row) + ";" + std::to_string(cursor_column) + "H";
    WriteAll(out);
  }

  void Bell() override { WriteAll("\a"); }

  void Leave() override {
    if (started_) WriteAll(kLeaveSequence);
  }

 private:
  std::string Sgr(std::uint8_t attr) const {
    const int fg = attr & 0x07;
    const bool bright = (attr & 0x08) != 0;
    const int bg = (attr >> 4) & 0x07;
    if (mono_) {
      // Black and white: brightness as bold, a light background as reverse.
      std::string s = "\x1b[0";
      if (bright) s += ";1";
      if (bg == 7) s += ";7";
      return s + "m";
    }
    return "\x1b[0;" + std::to_string((bright ? 90 : 30) + kAnsiColour[fg]) + ";" +
           std::to_string(40 + kAnsiColour[bg]) + "m";
  }

  bool mono_;
  bool started_ = false;
  bool drawn_valid_ = false;
  CellGrid shown_{};
};

}  // namespace

std::unique_ptr<Display> MakeHostDisplay() {
  const char* mode = std::getenv("DESKMAIL_SCREEN");
  bool terminal = StandardOutputIsTerminal();
  if (mode != nullptr && std::strcmp(mode, "terminal") == 0) terminal = true;
  if (mode != nullptr && std::strcmp(mode, "none") == 0) terminal = false;
  if (!terminal) return nullptr;
  const char* no_color = std::getenv("NO_COLOR");
  const bool mono = no_color != nullptr && *no_color != '\0';
  if (!PrepareTerminalOutput()) return MakeConsoleDisplay(mono);
  return std::make_unique<TerminalDisplay>(mono);
}

}  // namespace platform
