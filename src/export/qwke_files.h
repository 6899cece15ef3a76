// The two text files an extended (QWKE) packet holds beside the plain QWK
// ones, each line ended by CR LF:
// - TOREADER.EXT: an "ALIAS handle" line when the user has a handle, then
//   "AREA n flags" for every area CONTROL.DAT names, the flags saying what
//   the user may do there: a (in his selection), P or O (private or public
//   messages only), R (no write right, or an area that takes no messages),
//   E (echomail), H (aliases allowed);
// - DOOR.ID: the program, its version and the board software, announcing no
//   control types, since the program takes no offline commands.
// A reader that finds TOREADER.EXT in a packet reads it as QWKE.
//
// Failing to create, write or close either file ends the run as a run-time
// error.
#pragma once

#include <string>
#include <string_view>

#include "board/board_session.h"
#include "board/config_records.h"

namespace exporter {

std::string ToReaderText(const board::AreaTable& areas, const board::UserRecord& user);
std::string DoorIdText();

// Creates (or empties) target_dir + TOREADER.EXT and DOOR.ID and writes them.
void WriteQwkeFiles(std::string_view target_dir, const board::AreaTable& areas,
                    const board::UserRecord& user);

}  // namespace exporter
