// The export run: one QWK packet for the user the board set-up found.
// It moves an older packet of the same name aside, scans the message base
// once in index order, writes every new message of the areas the user has
// selected and may read, marks the user's own messages received, moves the
// last-read pointers on, writes the control file and has the archiver pack
// the packet. Failures inside are shown on the screen and the run returns;
// an input/output failure ends the program as a run-time error.
#pragma once

#include <string_view>

#include "board/board_session.h"
#include "export/export_options.h"
#include "report/run_report.h"

namespace exporter {

// command_line_name is the name the user was looked up by, as typed. What the
// run does is also recorded in report (its Export part and Outcome).
void RunExport(const ExportOptions& options, std::string_view command_line_name,
               board::BoardSession& board, board::UserSession& user, report::RunReport& report);

}  // namespace exporter
