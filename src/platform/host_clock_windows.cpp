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

}  // namespace platform
