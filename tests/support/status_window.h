// What the status window shows in the screen model: its interior, rows 15 to
// 23 and columns 5 to 75, each row followed by a line feed. For unit tests
// that check the lines a run writes to the console output stream.
#pragma once

#include <string>

namespace testsupport {

std::string StatusWindowText();

}  // namespace testsupport
