// The host's own clock, behind the swappable one of clock.h.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform {

LocalDateTime HostLocalNow();
void HostSleepMs(std::uint32_t ms);
// Seconds of real time from any fixed moment; safe in a signal handler.
std::int64_t HostRealSeconds();

}  // namespace platform
