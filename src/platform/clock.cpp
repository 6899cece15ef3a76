#include "platform/clock.h"

#include <time.h>

namespace platform {
namespace {

class HostClock : public Clock {
 public:
  LocalDateTime Now() override {
    const time_t t = ::time(nullptr);
    struct tm tm;
    ::localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  }
  void SleepMs(std::uint32_t ms) override {
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (::nanosleep(&ts, &ts) != 0) {
    }
  }
};

// The clock is one per process on purpose, like the machine's own: every
// pause, wait and date of a run reads it, and tests swap in a fake with
// SetClock rather than thread a clock through every call.
HostClock g_host_clock;
Clock* g_clock = &g_host_clock;

}  // namespace

Clock& CurrentClock() {
  return *g_clock;
}
void SetClock(Clock* clock) {
  g_clock = clock != nullptr ? clock : &g_host_clock;
}

}  // namespace platform
