// The import run: one QWK reply packet posted into the message base. It
// shows its settings, empties and recreates the work directory DM.WRK under
// the current directory, has the archiver take the reply file NAME.MSG out
// of the packet into it, reads and posts the replies one by one, and at the
// end erases the reply file and the work directory and, with /K, the packet.
//
// A failed unpacking or a reply file that cannot be opened is shown and the
// run returns at once, leaving everything in place. A corrupt reply file
// stops the reading; the replies before it stay posted and the clean-up
// runs as after a normal end. A packet in which a readable reply was left
// unposted (for no area of the board, or the message base lock not to be
// had, not the uploader's to post, no room in the base) is kept even with
// /K, with a bell line that says so.
//
// A reply the posting journal has as posted already (the packet sent again,
// or run again after an interruption) is passed over with a line that says
// so, and does not keep the packet; a base whose files are out of step stops
// the import before its next posting and keeps the packet. The work
// directory is emptied of reply files and of hidden files an archiver left.
//
// Before the first posting the run works out what the replies need of the
// base; a packet the base cannot take whole, or one of more replies than
// /MAX: allows, is not posted at all and kept. A packet uploaded by a user
// (ImportOptions::UploaderName) is posted for him (reply_posting.h); when he
// is not found (uploader null), nothing of it is posted and it is kept. A work directory
// that cannot be made is reported as a reply file that cannot be opened,
// before anything is unpacked. A file or directory that cannot be erased or
// removed ends the program as a run-time error.
//
// With /V (ImportOptions::CheckOnly) the run goes the same way, unpacking
// included, but judges each reply instead of posting it (reply_check.h):
// nothing of the base, the journal or the pending lists changes, and the
// packet stays whatever /K says.
//
// Every reply read goes into the report as it is done, with its verdict;
// those a stop or a refusal of the whole packet leaves unposted are read
// quietly and entered after it. The report's outcome becomes base-busy when
// the lock could not be had for a posting, else corrupt-packet when the
// reply file was damaged or the packet could not be unpacked or its reply
// file opened; otherwise it is left as the caller set it.
#pragma once

#include <string>
#include <string_view>

#include "board/board_session.h"
#include "import/import_options.h"
#include "report/run_report.h"

namespace importer {

// uploader: the user UploaderName names, null without a name or when he was
// not found. What the run does is also recorded in report (its Import part
// and Outcome).
void ImportReplies(const ImportOptions& options, board::BoardSession& board,
                   const board::UserSession* uploader, report::RunReport& report);

// The full path of DM.WRK: the current directory's full path joined to it by
// one "\".
std::string WorkDirectoryPath();

}  // namespace importer
