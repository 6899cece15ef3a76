// The program's arguments as the host hands them over, the program's own name
// left out, each converted to code page 437: on POSIX from argv, on Windows
// from the wide command line (argv there is in the ANSI code page, which
// would lose characters).
#pragma once

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> HostArguments(int argc, const char* const* argv);

}  // namespace platform
