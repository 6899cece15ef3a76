// The orderly end of every run: the status and banner windows closed, the
// screen cleared in the start-up attribute, the process ended with the code.
#pragma once

#include <string_view>

namespace run {

inline constexpr int kExitFailure = 1;  // RA missing, usage, reply packet missing
inline constexpr int kExitNormal = 0;

[[noreturn]] void EndRun(int exit_code);

// Beep, one line centred on the banner window in 0x70, a pause of ms, EndRun.
[[noreturn]] void FailRun(int banner_row, const std::string_view text, unsigned ms, int exit_code);

}  // namespace run
