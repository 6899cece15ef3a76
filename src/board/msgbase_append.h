// Appending a message to the message base, and the pending lists of
// echomail and netmail to be sent. Both are called by the posting while it
// holds the message base lock (region_lock.h); they take no lock themselves.
//
// A failed open, read or write ends the run as a run-time error. So does a
// base that has no room left for the message: a TextStart or a header record
// number that no longer fits a word would point at another message, so
// nothing is written then.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "board/board_session.h"
#include "board/msgbase_records.h"

namespace board {

struct AppendedMessage {
  std::uint16_t msg_number = 0;
  std::uint32_t header_record = 0;  // where the header landed in MSGHDR.BBS
};

// Called once the message has its number and TextStart, before its text is
// written: the posting shows its progress lines here.
using NumberedHook = std::function<void(const MsgHeader&)>;

// Appends the message to the board's base: reads MsgBaseInfo and counts
// the message in it (HighMsgNumber + 1 becomes MsgNumber, ActiveMsgCount + 1,
// AreaMsgCount of the header's area + 1); TextStart := the records of
// MSGTXT.BBS before the append; writes the text in records filled to 255
// characters each before the next (at least one record; TextCount := their
// number), the header, MsgBaseInfo back at record 0, the MsgToEntry (ToName
// cut to 35) and the index entry. The header is given composed; its number
// and text fields are set here.
AppendedMessage AppendMessage(BoardSession& board, MsgHeader& header, std::string_view text,
                              const NumberedHook& on_numbered = {});

enum class PendingList { kEchomail, kNetmail };

// Appends the header's record number to ECHOMAIL.BBS or NETMAIL.BBS in
// MessageBasePath, creating the file when it does not exist.
void AppendPending(const BoardSession& board, PendingList list, std::uint32_t header_record);

}  // namespace board
