#include "export/area_access.h"

#include <string>

#include "screen/screen.h"

namespace exporter {

void ConsoleRefusalLine(std::string_view line) {
  // A refusal line holds the area's name as the area file has it: shown as
  // data, its bytes as glyphs. The program's own lines hold no control
  // characters, so they show the same either way.
  screen::ConsoleWriteData(line);
  screen::ConsoleWriteLine();
}

bool AreaReadable(std::uint8_t area, const board::AreaTable& areas, const board::UserRecord& user,
                  const RefusalLines& refusal) {
  if (area == 0 || area > board::kAreaCount) return false;
  const board::AreaRecord& record = areas[area];
  const std::uint16_t read_security = record.ReadSecurity();
  const std::uint16_t user_security = user.SecurityLevel();
  if (read_security > user_security) {
    refusal(record.AreaName());
    refusal("Insufficient Security - Board Read Sec: " + std::to_string(read_security) +
            "  User Sec: " + std::to_string(user_security));
    return false;
  }
  for (int j = 0; j < 4; ++j) {
    // Every flag the area asks for must be one the user holds.
    if ((record.ReadFlags(j) & ~user.UserFlags(j)) != 0) {
      refusal("Message Access Denied due to Mismatched Flags");
      return false;
    }
  }
  return true;
}

}  // namespace exporter
