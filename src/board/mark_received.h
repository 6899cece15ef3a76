// The export's received mark: the header of a message addressed to the user
// gets AttrReceived in MSGHDR.BBS, under the message base lock.
#pragma once

#include <cstdint>
#include <span>

#include "board/board_session.h"

namespace board {

// Holding the lock, reads the header at the record again from the file (not
// from what was read ahead), sets AttrReceived in that fresh copy and writes
// it back, so that a change another node made since the scan is kept and the
// stored header changes in that one bit only. False when the lock cannot be
// had: nothing is written then, and the caller reports it.
bool MarkReceived(BoardSession& board, std::uint32_t header_record);

// The same for every header record of the list, in one pass under one hold
// of the lock, from MSGHDR.BBS opened afresh by name (another program may
// have put a new file in its place since the scan). False when the lock
// cannot be had: nothing is written then.
bool MarkAllReceived(BoardSession& board, std::span<const std::uint32_t> header_records);

}  // namespace board
