// The board set-up before the export or import: the configuration, in an
// export the user with the last-read record (in an import the uploader, when
// the command line names one), the message base files, the area list and the
// lock probe, in that order, into the sessions given. The first step that
// fails shows its one message and ends the run with exit code 0; a read that
// comes up short once a file is open ends it as a run-time error. An
// uploader who is not found is no failure here: the import reports him.
// The report gets the board's name, and the outcome of a set-up that fails
// (the user not found, a file missing) before the run ends.
#pragma once

#include "board/board_session.h"
#include "report/run_report.h"
#include "run/run_settings.h"

namespace run {

// True when user holds a user: always in an export, in an import only for an
// uploader found.
bool SetUpBoard(const RunSettings& settings, board::BoardSession& board, board::UserSession& user,
                report::RunReport& run_report);

}  // namespace run
