/*
 * Runs WriteMemberFile against real temporary directories, with a generated source in place of an
 * archive. A table of sizes and limits is run with and without overwrite, checking the result and
 * then what the directory holds.
 */
#include "member_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace archivers {
namespace {

// A source of count bytes of 'x' in pieces of at most 32 KiB.
MemberSource Bytes(std::size_t count) {
  return [count](const std::function<bool(std::string_view)>& sink) {
    const std::string piece(std::size_t{1} << 15, 'x');
    // With count 100001 the pieces are three of 32768 and one of 1697; a limit of 100000 refuses
    // the last, as only 1696 remain. Count 0 never calls the sink.
    for (std::size_t left = count; left > 0;) {
      const std::size_t n = std::min(left, piece.size());
      if (!sink(std::string_view(piece).substr(0, n))) break;
      left -= n;
    }
    return true;
  };
}

std::uint64_t FreeSpace(const std::string& dir) {
  return std::filesystem::space(dir).available;
}

bool Empty(const std::string& dir) {
  // Names starting with a dot count too, so a leftover ".pkunzip-" temporary is noticed.
  return std::filesystem::is_empty(dir);
}

TEST(MemberFileTest, StopsAtTheLimitsAndLeavesNothing) {
  struct Case {
    const char* what;
    std::size_t size;
    std::uint64_t max_bytes;
    bool reserve_beyond_free;  // a reserve larger than the free space
    MemberWrite expected;
  };
  const Case cases[] = {
      {"exactly the limit", 100000, 100000, false, MemberWrite::kWritten},
      {"one byte past the limit", 100001, 100000, false, MemberWrite::kTooLarge},
      {"limit 0, empty member", 0, 0, false, MemberWrite::kWritten},
      {"free space below the reserve", 10, kDefaultMemberLimit, true, MemberWrite::kNoRoom},
  };
  for (const Case& c : cases) {
    for (const bool overwrite : {false, true}) {
      // Fresh for each run: a file left by an earlier one would give kKept without overwrite.
      testsupport::TempDir dir;
      WriteLimits limits{.max_bytes = c.max_bytes};
      // The extra 1 GiB keeps the reserve out of reach if space is freed meanwhile.
      if (c.reserve_beyond_free) limits.reserve = FreeSpace(dir.path()) + (std::uint64_t{1} << 30);
      const MemberWrite got =
          WriteMemberFile(dir.path(), "NORTHBBS.MSG", overwrite, limits, Bytes(c.size));
      EXPECT_EQ(got, c.expected) << c.what << (overwrite ? " with overwrite" : "");
      if (c.expected == MemberWrite::kWritten) {
        EXPECT_EQ(std::filesystem::file_size(dir / "NORTHBBS.MSG"), c.size) << c.what;
      } else {
        EXPECT_TRUE(Empty(dir.path())) << c.what;  // no partial file, no temporary
      }
    }
  }
}

}  // namespace
}  // namespace archivers
