// Local date and time and millisecond waits. Tests swap the clock for a fake
// through SetClock; the rest of the program only ever asks CurrentClock().
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct LocalDateTime {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() = 0;
  virtual void SleepMs(std::uint32_t ms) = 0;
};

Clock& CurrentClock();

// The program's clock read from a signal handler, where the clock itself may
// not be called (the host's local time takes a lock). Anchor reads the clock
// once in an ordinary moment; Now then gives that time plus the real seconds
// gone since, by async-signal-safe calls only. A fake clock stands still.
class ClockAnchor {
 public:
  void Anchor();
  LocalDateTime Now() const;

 private:
  std::int64_t local_seconds_ = 0;  // the clock's time at the anchor, as seconds
  std::int64_t real_seconds_ = 0;   // the host's real time then
  bool host_clock_ = true;
};
// A clock setting "YYYY-MM-DD HH:MM:SS" (DESKMAIL_CLOCK) read as a local
// time; nullopt when it is not of that form or names no real moment.
std::optional<LocalDateTime> ParseClockSetting(std::string_view text);

// Installs a clock (nullptr puts the host's clock back). Not owned.
void SetClock(Clock* clock);

}  // namespace platform
