// Posting one reply into the board's message base: the reply's area record
// read afresh, an origin line for echomail, the header composed, and then,
// under the message base lock, the text, header and index records appended,
// MSGINFO.BBS counted up and the message entered in ECHOMAIL.BBS or
// NETMAIL.BBS. Two progress lines go to the console output stream.
//
// A reply whose conference is no area of the board (outside 1..200, or an
// unused area slot) is not posted; nor is one for which the lock cannot be
// had after all its retries. Each of these is reported by a bell line and a
// pause, and nothing is written. A failed file operation ends the program as
// a run-time error.
#pragma once

#include "board/board_session.h"
#include "import/reply_reader.h"

namespace importer {

inline constexpr std::uint32_t kNotPostedPauseMs = 2500;

enum class PostOutcome {
  kPosted,
  kNoSuchArea,  // passed over; the import goes on with the next reply
  kBaseBusy,    // the lock could not be had: the import stops
};

// Posts the reply last read into the board's base; its text gets the origin
// line in place. mark_echo_exported is /E.
PostOutcome PostReply(board::BoardSession& board, bool mark_echo_exported, Reply& reply);

}  // namespace importer
