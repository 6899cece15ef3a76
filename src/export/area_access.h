// Whether the user may read an area: the area's read security level, read
// flags and read-not flags against the user's level and flags
// (board/area_rights.h). A refusal for the level or the
// flags is reported on the console output stream, so the sysop sees why an
// area stays out of the packet. The check keeps no state and never fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "board/board_session.h"
#include "board/config_records.h"

namespace exporter {

// Receives each refusal line; the default writes it to the console output.
using RefusalLines = std::function<void(std::string_view line)>;
void ConsoleRefusalLine(std::string_view line);

// Area 0 and areas above 200 are never readable, and say nothing. A level
// below the area's ReadSecurity gives the area's name and the levels; a read
// flag the user lacks, or a read-not flag he holds, gives the flags line.
bool AreaReadable(std::uint8_t area, const board::AreaTable& areas, const board::UserRecord& user,
                  const RefusalLines& refusal = ConsoleRefusalLine);

}  // namespace exporter
