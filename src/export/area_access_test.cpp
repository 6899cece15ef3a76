/*
 * Pins down who may read an area and which refusal lines come out, in what order. A table of level
 * and flag combinations runs through a callback that gathers the lines, so both the answer and the
 * exact wording are compared. Area numbers outside 1 to 200 must be refused in silence. The last
 * test passes no callback, so the lines take the default route to the console output and are read
 * back from the screen's cells.
 */
#include "export/area_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/screen.h"
#include "support/export_records.h"

namespace exporter {
namespace {

using Flags = std::array<std::uint8_t, 4>;

// read_not_flags stands last with a default of no flags, so a row names it only when it matters.
struct Case {
  const char* name;
  std::uint16_t read_security;
  Flags read_flags;
  std::uint16_t user_security;
  Flags user_flags;
  bool readable;
  std::vector<std::string> lines;
  Flags read_not_flags{};
};

const std::string kFlagsLine = "Message Access Denied due to Mismatched Flags";

// 40000 read as a signed 16-bit number would be -25536 and let a level of 30000 pass, hence the
// unsigned row. Flags compare bit by bit within a byte: 0x05 asked and 0x04 held leaves 0x01
// missing, while for read-not flags one shared bit, 0x10 of 0x30, is enough to refuse.
TEST(AreaReadableTest, LevelsAndFlags) {
  // clang-format off
  const Case cases[] = {
      {"equal levels pass", 100, {}, 100, {}, true, {}},
      {"level too low", 200, {}, 100, {}, false,
       {"Local Chat", "Insufficient Security - Board Read Sec: 200  User Sec: 100"}},
      {"level too low: flags not looked at", 200, {0xFF, 0, 0, 0}, 100, {}, false,
       {"Local Chat", "Insufficient Security - Board Read Sec: 200  User Sec: 100"}},
      {"levels compared unsigned", 40000, {}, 30000, {}, false,
       {"Local Chat", "Insufficient Security - Board Read Sec: 40000  User Sec: 30000"}},
      {"high user level passes", 30000, {}, 40000, {}, true, {}},
      {"user holds more flags than asked", 10, {0x05, 0, 0, 0}, 10, {0x07, 0, 0, 0}, true, {}},
      {"a flag of byte 1 missing", 10, {0x05, 0, 0, 0}, 10, {0x04, 0, 0, 0}, false, {kFlagsLine}},
      {"a flag of byte 4 missing", 10, {0, 0, 0, 0x80}, 10, {0xFF, 0xFF, 0xFF, 0x7F}, false,
       {kFlagsLine}},
      {"each byte against its own", 10, {0x01, 0, 0, 0}, 10, {0, 0x01, 0, 0}, false, {kFlagsLine}},
      {"a read-not flag held", 10, {}, 10, {0, 0, 0x10, 0}, false, {kFlagsLine}, {0, 0, 0x30, 0}},
      {"read-not flags not held", 10, {}, 10, {0x0F, 0, 0, 0}, true, {}, {0xF0, 0, 0, 0}},
      {"level too low: read-not flags not looked at", 200, {}, 100, {0xFF, 0, 0, 0}, false,
       {"Local Chat", "Insufficient Security - Board Read Sec: 200  User Sec: 100"},
       {0xFF, 0, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    board::AreaTable areas;
    testsupport::SetArea(areas, {.number = 7,
                                 .name = "Local Chat",
                                 .read_security = c.read_security,
                                 .read_flags = c.read_flags,
                                 .read_not_flags = c.read_not_flags});
    testsupport::UserSpec uf;
    uf.security = c.user_security;
    uf.flags = c.user_flags;
    const board::UserRecord user = testsupport::MakeUser(uf);
    std::vector<std::string> lines;
    // The lambda copies each view into a string, because the level line is a temporary that is
    // gone soon after the callback returns.
    const bool readable =
        AreaReadable(7, areas, user, [&lines](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(readable, c.readable) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(AreaReadableTest, AreaZeroAndAbove200SayNothing) {
  board::AreaTable areas;
  const board::UserRecord user = testsupport::MakeUser({});
  std::vector<std::string> lines;
  const auto collect = [&lines](std::string_view l) { lines.emplace_back(l); };
  EXPECT_FALSE(AreaReadable(0, areas, user, collect));
  // 201 is the first number past the last area, and 255 below is the highest a std::uint8_t holds.
  EXPECT_FALSE(AreaReadable(201, areas, user, collect));
  EXPECT_FALSE(AreaReadable(255, areas, user, collect));
  EXPECT_TRUE(lines.empty());
}

TEST(AreaReadableTest, RefusalLinesGoToTheStatusWindow) {
  screen::Install({});
  screen::StartScreen();
  screen::OpenRunWindows();
  board::AreaTable areas;
  testsupport::SetArea(areas, {.number = 3, .name = "Sysop Only", .read_security = 200});
  testsupport::UserSpec uf;
  uf.security = 100;
  EXPECT_FALSE(AreaReadable(3, areas, testsupport::MakeUser(uf)));

  // The status window's interior starts at column 5, row 15.
  const auto row_text = [](int row, std::size_t length) {
    std::string s;
    for (int c = 5; c < 5 + static_cast<int>(length); ++c)
      s += static_cast<char>(screen::GetCell(c, row).ch);
    return s;
  };
  const std::string second = "Insufficient Security - Board Read Sec: 200  User Sec: 100";
  // Each refusal ends its own line, so the name is on row 15 and the levels are on row 16.
  EXPECT_EQ(row_text(15, 10), "Sysop Only");
  EXPECT_EQ(row_text(16, second.size()), second);
}

}  // namespace
}  // namespace exporter
