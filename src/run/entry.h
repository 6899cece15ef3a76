// The program's entry: puts the two windows up, checks RA, reads the command
// line, has the board set up, hands over to the export or the import, and
// ends the run. Every orderly end goes through EndRun.
#pragma once

#include <string>
#include <vector>

namespace run {

// The whole run for these command-line words; never returns.
[[noreturn]] void RunProgram(const std::vector<std::string>& words);

// The usage screen, shown when there are no words.
void ShowUsage();

}  // namespace run
