/*
 * Reads local time and sleeps through the POSIX time calls.
 */
#include <time.h>

#include "platform/host_clock.h"

namespace platform {

LocalDateTime HostLocalNow() {
  const time_t t = ::time(nullptr);
  struct tm tm;
  ::localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void HostSleepMs(std::uint32_t ms) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(ms / 1000);
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // A signal leaves the unslept time in ts, so sleeping resumes from there.
  while (::nanosleep(&ts, &ts) != 0) {
  }
}

std::int64_t HostRealSeconds() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec);
}

}  // namespace platform
