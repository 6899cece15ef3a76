#include "platform/clock.h"

#include "platform/host_clock.h"

namespace platform {
namespace {

class HostClock : public Clock {
 public:
  LocalDateTime Now() override { return HostLocalNow(); }
  void SleepMs(std::uint32_t ms) override { HostSleepMs(ms); }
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
