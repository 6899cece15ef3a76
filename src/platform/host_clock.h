// The host's own clock, behind the swappable one of clock.h.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform {

LocalDateTime HostLocalNow();
void HostSleepMs(std::uint32_t ms);

}  // namespace platform
