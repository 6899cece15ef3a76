/*
 * Serves the clock through Win32 local time, Sleep and ticks.
 */
#include <windows.h>

#include "platform/host_clock.h"

namespace platform {

LocalDateTime HostLocalNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void HostSleepMs(std::uint32_t ms) {
  ::Sleep(ms);
}

std::int64_t HostRealSeconds() {
  // Ticks count from system start, so only differences carry meaning.
  return static_cast<std::int64_t>(::GetTickCount64() / 1000);
}

}  // namespace platform
