// What the temporary files of both hosts share: their naming, reading a
// process id back from a name, and the one path an interruption removes.
#pragma once

#include <string>
#include <string_view>

namespace archivers {

// ".PROGRAM-PID-N.tmp".
std::string TemporaryName(std::string_view program, long long pid, int count);

// The process id in a name of program's temporary naming; 0 for any other.
long long PidOfTemporary(std::string_view name, std::string_view program);

// Makes path the one an interruption removes. A signal (or a console
// control event, on its own thread) may come at any moment: the new path is
// written into the slot not in use and only then made current, in one
// atomic store.
void SetInterruptPath(const std::string& path);

// Takes the path an interruption removes, so that it is removed once:
// nullptr when there is none. Safe in a signal handler.
const char* TakeInterruptPath();

}  // namespace archivers
