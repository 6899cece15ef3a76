// The built program run on a test board the way most end-to-end tests run
// it: RA the board's directory (also the current one), drive Q: mapped to a
// directory of the test's, no pauses, no terminal, the screen log kept.
#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"

namespace testsupport {

ProgramRun BoardRun(const std::string& board_dir, const std::string& q_dir,
                    const std::string& screen_log, std::vector<std::string> args);

}  // namespace testsupport
