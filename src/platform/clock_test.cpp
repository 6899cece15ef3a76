#include "platform/clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace platform {
namespace {

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDateTime t) : t_(t) {}
  LocalDateTime Now() override { return t_; }
  void SleepMs(std::uint32_t) override {}

 private:
  LocalDateTime t_;
};

auto Fields(const LocalDateTime& t) {
  return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

TEST(ClockAnchor, GivesTheClocksTimeAcrossCalendarEdges) {
  const LocalDateTime times[] = {{1993, 3, 7, 14, 5, 0},     {2024, 2, 29, 23, 59, 59},
                                 {1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 0},
                                 {1970, 1, 1, 0, 0, 0},      {1969, 12, 31, 12, 0, 1},
                                 {2100, 3, 1, 6, 30, 0}};
  for (const LocalDateTime& t : times) {
    FixedClock fixed(t);
    SetClock(&fixed);
    ClockAnchor anchor;
    anchor.Anchor();
    EXPECT_EQ(Fields(anchor.Now()), Fields(t)) << t.year << "-" << t.month << "-" << t.day;
    SetClock(nullptr);
  }
}

TEST(ClockSetting, TakesOnlyARealMomentInItsOneForm) {
  struct Case {
    const char* text;
    std::optional<LocalDateTime> want;
  };
  const Case cases[] = {
      {"1993-03-07 14:05:00", LocalDateTime{1993, 3, 7, 14, 5, 0}},
      {"2024-02-29 23:59:59", LocalDateTime{2024, 2, 29, 23, 59, 59}},
      {"2023-02-29 12:00:00", std::nullopt},  // no such day
      {"1993-13-07 14:05:00", std::nullopt},
      {"1993-00-07 14:05:00", std::nullopt},
      {"1993-03-07 24:00:00", std::nullopt},
      {"1993-03-07 14:60:00", std::nullopt},
      {"1993-03-07 14:05:60", std::nullopt},
      {"1993-03-07T14:05:00", std::nullopt},
      {"1993-3-7 14:05:00", std::nullopt},
      {"1993-03-07 14:05", std::nullopt},
      {"1993-03-07 14:05:00 ", std::nullopt},
      {"+993-03-07 14:05:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = ParseClockSetting(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(Fields(*got), Fields(*c.want)) << c.text;
    }
  }
}

}  // namespace
}  // namespace platform
