// DESKMAIL_SCREEN_LOG: a picture of the model appended to a file at every
// pause, key wait, end and run-time error, for batch runs and tests. Format:
// the head line; 25 lines of the 80 cells as UTF-8 glyphs (byte 0 as a
// blank); 25 lines of 160 upper-case hex digits, the attribute of each cell.
#pragma once

#include <string_view>

#include "platform/display.h"

namespace screen {

void AppendScreenLog(std::string_view head, const platform::CellGrid& cells);

}  // namespace screen
