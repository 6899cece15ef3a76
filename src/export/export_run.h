// The export run: one QWK packet for the user found by the board set-up.
// It moves an older packet of the same name aside, scans the message base
// once in index order, writes every new message of the areas the user has
// selected and may read, marks the user's own messages received, moves the
// last-read pointers on, writes the control file and has the archiver pack
// the packet. Failures inside are shown on the screen and the run returns;
// an input/output failure ends the program as a run-time error.
#pragma once

namespace qwk {

void RunExport();

}  // namespace qwk
