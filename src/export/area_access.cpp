#include "export/area_access.h"

#include <string>

#include "board/area_rights.h"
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
  switch (board::ReadRefusal(record, user)) {
    case board::AreaRefusal::kNone:
      return true;
    case board::AreaRefusal::kReadSecurity:
      refusal(record.AreaName());
      refusal("Insufficient Security - Board Read Sec: " + std::to_string(record.ReadSecurity()) +
              "  User Sec: " + std::to_string(user.SecurityLevel()));
      return false;
    default:
      // A read flag missing and a read-not flag held say the same.
      refusal("Message Access Denied due to Mismatched Flags");
      return false;
  }
}

}  // namespace exporter
