#include "platform/clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
