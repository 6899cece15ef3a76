// The area list MESSAGES.RA from the RA directory, and what the rest of the
// program asks of an area: whether the user selected it, and its address.
//
// LoadAreaTable returns the DOS error code of its open for the board set-up
// to report; a MESSAGES.RA of fewer than 200 records is run-time error 100.
// ReadAreaRecord, which nobody reports, ends the run on a failed open, on an
// area outside 1..200 and on a missing record.
#pragma once

#include <string_view>

#include "board/board_session.h"
#include "board/config_records.h"

namespace board {

// Records 0..199 into slots 1..200; records behind the 200th are not read.
int LoadAreaTable(std::string_view ra_dir, AreaTable& table);

// Record area - 1 read afresh into a buffer of its own.
void ReadAreaRecord(std::string_view ra_dir, int area, AreaRecord& record);

// The user's selection: the 200 words from offset 487 each hold the number
// of a selected area (0 for an empty slot, in no order). Area n is selected
// when any word equals n; 0 and numbers above 200 select nothing.
bool AreaSelected(const UserRecord& user, int area);

// The entry of NetAddresses that the area's AkaIndex names; an index past
// the ten entries gives entry 0, the board's main address.
BoardConfig::NetAddress AreaAddress(const BoardConfig& config, const AreaRecord& area);

}  // namespace board
