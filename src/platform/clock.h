// Local date and time and millisecond waits. Tests swap the clock for a fake
// through SetClock; the rest of the program only ever asks CurrentClock().
#pragma once

#include <cstdint>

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
// Installs a clock (nullptr puts the host's clock back). Not owned.
void SetClock(Clock* clock);

}  // namespace platform
