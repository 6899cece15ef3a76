// The export's received mark: the header of a message addressed to the user
// gets AttrReceived in MSGHDR.BBS, under the message base lock.
#pragma once

#include <cstdint>

#include "board/msgbase_records.h"

namespace board {

// Holding the lock, reads the header at the record again from the file (not
// from what was read ahead), sets AttrReceived in that fresh copy and writes
// it back, so that a change another node made since the scan is kept and the
// stored header changes in that one bit only. When the lock cannot be had,
// nothing is written: a line beginning with the bell says so on the console
// output stream, a pause follows, and the result is false. The scanned copy
// names the message in that line.
bool MarkReceived(std::uint32_t header_record, const MsgHeader& as_scanned);

}  // namespace board
