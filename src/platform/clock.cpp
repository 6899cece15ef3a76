#include "platform/clock.h"

#include <optional>

#include "platform/environment.h"
#include "platform/host_clock.h"

namespace platform {
namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::int64_t SecondsOf(const LocalDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalDateTime DateTimeOf(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year,
          month,
          day,
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

// The host's clock; with DESKMAIL_CLOCK set to a valid "YYYY-MM-DD
// HH:MM:SS" it starts at that moment instead and runs on in real time, so
// that tests on any host run the program at a time of their choosing.
class HostClock : public Clock {
 public:
  LocalDateTime Now() override {
    if (!looked_) {
      looked_ = true;
      if (const auto set = GetEnv("DESKMAIL_CLOCK")) {
        if (const auto start = ParseClockSetting(*set)) {
          start_seconds_ = SecondsOf(*start);
          start_real_ = HostRealSeconds();
        }
      }
    }
    if (start_seconds_) return DateTimeOf(*start_seconds_ + HostRealSeconds() - start_real_);
    return HostLocalNow();
  }
  void SleepMs(std::uint32_t ms) override { HostSleepMs(ms); }

 private:
  bool looked_ = false;
  std::optional<std::int64_t> start_seconds_;
  std::int64_t start_real_ = 0;
};

// The clock is one per process on purpose, like the machine's own: every
// pause, wait and date of a run reads it, and tests swap in a fake with
// SetClock rather than thread a clock through every call.
HostClock g_host_clock;
Clock* g_clock = &g_host_clock;

}  // namespace

std::optional<LocalDateTime> ParseClockSetting(std::string_view text) {
  if (text.size() != 19) return std::nullopt;
  auto number = [&text](std::size_t at, std::size_t digits) -> std::optional<int> {
    int n = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      n = n * 10 + (text[i] - '0');
    }
    return n;
  };
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const LocalDateTime t{*year, *month, *day, *hour, *minute, *second};
  // A date that does not exist (February 30th) comes back as another one.
  const LocalDateTime back = DateTimeOf(SecondsOf(t));
  if (back.year != t.year || back.month != t.month || back.day != t.day || t.hour > 23 ||
      t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return t;
}

void ClockAnchor::Anchor() {
  host_clock_ = g_clock == &g_host_clock;
  local_seconds_ = SecondsOf(CurrentClock().Now());
  real_seconds_ = HostRealSeconds();
}

LocalDateTime ClockAnchor::Now() const {
  const std::int64_t gone = host_clock_ ? HostRealSeconds() - real_seconds_ : 0;
  return DateTimeOf(local_seconds_ + gone);
}

Clock& CurrentClock() {
  return *g_clock;
}
void SetClock(Clock* clock) {
  g_clock = clock != nullptr ? clock : &g_host_clock;
}

}  // namespace platform
