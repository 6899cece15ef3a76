#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/display.h"
#include "support/run_program.h"

namespace platform {
namespace {

// Runs f with standard output going to a file, and gives back what it wrote.
template <typename F>
std::string CaptureStdout(F f) {
  testsupport::TempDir dir;
  const std::string path = dir / "out";
  std::fflush(stdout);
  const int saved = ::dup(1);
  std::FILE* file = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(file), 1);
  f();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::fclose(file);
  return testsupport::ReadFile(path);
}

TEST(TerminalDisplayTest, CellsAreGlyphsAndOnlyChangesAreRedrawn) {
  ::setenv("DESKMAIL_SCREEN", "terminal", 1);
  auto display = MakeHostDisplay();
  ::unsetenv("DESKMAIL_SCREEN");
  ASSERT_NE(display, nullptr);
  CellGrid cells{};
  cells[0] = Cell{0x1B, 0x07};  // an escape byte from a message
  cells[1] = Cell{'[', 0x07};
  cells[2] = Cell{0xCD, 0x1E};  // a frame character
  cells[3] = Cell{0x07, 0x07};  // a bell byte
  const std::string first = CaptureStdout([&] { display->Show(cells, 1, 1); });
  EXPECT_NE(first.find("\xE2\x86\x90["), std::string::npos);  // the escape byte's glyph
  EXPECT_NE(first.find("\xE2\x95\x90"), std::string::npos);   // the double line
  EXPECT_EQ(first.find('\a'), std::string::npos);
  // Every escape byte starts one of the display's own sequences.
  for (std::size_t i = first.find('\x1B'); i != std::string::npos; i = first.find('\x1B', i + 1)) {
    ASSERT_EQ(first[i + 1], '[') << i;
  }
  EXPECT_EQ(first.find("\x1B[2"), first.find("\x1B[2J"));

  cells[40 * 1 + 80 * 10] = Cell{'x', 0x1F};  // column 41, row 11
  const std::string second = CaptureStdout([&] { display->Show(cells, 1, 1); });
  EXPECT_NE(second.find("\x1B[11;41H"), std::string::npos) << second;
  EXPECT_LT(second.size(), 60u) << second;
  EXPECT_EQ(second.find("\x1B[2J"), std::string::npos);
  const std::string third = CaptureStdout([&] { display->Show(cells, 1, 1); });
  EXPECT_EQ(third.find('x'), std::string::npos);
}

}  // namespace
}  // namespace platform
