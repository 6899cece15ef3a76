// Standard output as the host has it, for the terminal display and the
// run-time error line.
#pragma once

#include <memory>
#include <string_view>

#include "platform/display.h"

namespace platform {

// Writes all of the bytes to standard output, in one host call where the
// host takes them in one, so they are never interleaved with other output.
void WriteToStandardOutput(std::string_view bytes);

// The same for standard error: the notice that stands below the screen.
// Both are safe to call from a signal handler on POSIX hosts (plain writes).
void WriteToStandardError(std::string_view bytes);

// Standard output is a terminal (on Windows: a console).
bool StandardOutputIsTerminal();

// Makes the terminal take the display's escape sequences and UTF-8 text:
// false when it cannot (a Windows console without virtual-terminal
// processing), so that the display draws through the plain console calls.
bool PrepareTerminalOutput();

// The display for a terminal that PrepareTerminalOutput found unable to
// take escape sequences: cells drawn through the console's own calls, with
// the same colours (Windows only; elsewhere nullptr, never asked for).
std::unique_ptr<Display> MakeConsoleDisplay(bool mono);

}  // namespace platform
