// CONTROL.DAT, the text file of a QWK packet that names the board, the
// packet's owner and the board's conferences: a head of 13 lines, two lines
// for every defined area (one whose AreaName is not empty), a tail of 30
// lines, each ended by CR LF. An area the user may not read is listed with
// its number and "*-Empty-*", and its refusal lines go to the console.
//
// Failing to create, write or close the file ends the run as a run-time
// error.
#pragma once

#include <string_view>

#include "board/board_session.h"
#include "board/config_records.h"
#include "export/area_access.h"
#include "platform/clock.h"

namespace exporter {

struct ControlFileInputs {
  const board::BoardConfig& config;
  const board::UserRecord& user;
  const board::AreaTable& areas;
  std::string_view packet_name;          // the board identifier of the packet
  platform::LocalDateTime packet_start;  // when the export run started
};

// The whole text of the file, every line ended by CR LF.
std::string ControlFileText(const ControlFileInputs& in,
                            const RefusalLines& refusal = ConsoleRefusalLine);

// Creates (or empties) target_dir + "CONTROL.DAT" and writes the text.
void WriteControlFile(std::string_view target_dir, const ControlFileInputs& in,
                      const RefusalLines& refusal = ConsoleRefusalLine);

}  // namespace exporter
