// The sample-board maker's boards hold a message base as the board software
// keeps one: every live message numbered once, 1 upwards in the order the
// headers lie, index and header agreeing, and MSGINFO.BBS counting exactly
// what the files hold. Read byte by byte at the documented offsets.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

constexpr std::size_t kIndexSize = 3, kToIndexSize = 36, kHeaderSize = 187, kTextSize = 256;
constexpr std::size_t kInfoSize = 406;

std::uint16_t Word(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

struct Sizes {
  std::vector<std::string> options;
  std::size_t entries, live;
};

TEST(SampleBoardTest, BaseIsConsistent) {
  const Sizes boards[] = {
      {{}, 13, 13},                                               // the small board
      {{"--entries", "62000", "--live", "32000"}, 62000, 32000},  // the benchmark's board
      {{"--entries", "1000", "--live", "516"}, 1000, 516},        // its memory comparison
      {{"--entries", "300"}, 300, 300},
  };
  for (const Sizes& s : boards) {
    SCOPED_TRACE(s.entries);
    TempDir dir;
    std::vector<std::string> args = {dir.path()};
    args.insert(args.end(), s.options.begin(), s.options.end());
    const auto r = testsupport::Run({testsupport::BinPath("deskmail-sampleboard"), args});
    ASSERT_EQ(r.exit_code, 0) << r.output;

    const std::string idx = ReadFile(dir / "MSGIDX.BBS");
    const std::string to_idx = ReadFile(dir / "MSGTOIDX.BBS");
    const std::string hdr = ReadFile(dir / "MSGHDR.BBS");
    const std::string txt = ReadFile(dir / "MSGTXT.BBS");
    const std::string info = ReadFile(dir / "MSGINFO.BBS");
    ASSERT_EQ(idx.size(), s.entries * kIndexSize);
    ASSERT_EQ(to_idx.size(), s.entries * kToIndexSize);
    ASSERT_EQ(hdr.size(), s.entries * kHeaderSize);
    ASSERT_EQ(txt.size() % kTextSize, 0u);
    ASSERT_EQ(info.size(), kInfoSize);

    std::array<std::uint16_t, 201> per_area{};
    std::uint16_t live = 0;
    for (std::size_t i = 0; i < s.entries; ++i) {
      const std::size_t h = i * kHeaderSize;
      const std::uint16_t number = Word(idx, i * kIndexSize);
      const auto area = static_cast<unsigned char>(idx[i * kIndexSize + 2]);
      ASSERT_EQ(Word(hdr, h), number) << i;  // MsgNumber
      ASSERT_EQ(static_cast<unsigned char>(hdr[h + 26]), area) << i;
      ASSERT_GE(area, 1);
      ASSERT_LE(area, 200);
      ASSERT_LE(std::size_t{Word(hdr, h + 8)} + Word(hdr, h + 10), txt.size() / kTextSize) << i;
      if (number == 0xFFFF) continue;  // a deleted entry
      ++live;
      ASSERT_EQ(number, live) << i;  // unique: 1 upwards in the order of the headers
      ++per_area[area];
    }
    EXPECT_EQ(live, s.live);
    EXPECT_LT(live, 32768);
    EXPECT_EQ(Word(info, 0), 1);     // LowMsgNumber
    EXPECT_EQ(Word(info, 2), live);  // HighMsgNumber
    EXPECT_EQ(Word(info, 4), live);  // ActiveMsgCount
    for (std::size_t area = 1; area <= 200; ++area)
      EXPECT_EQ(Word(info, 4 + 2 * area), per_area[area]) << area;
  }
}

}  // namespace
