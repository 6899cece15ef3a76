// Appending a message to the message base, and the pending lists of
// echomail and netmail to be sent. Both are called by the posting while it
// holds the message base lock (region_lock.h); they take no lock themselves.
//
// A failed open, read or write ends the run as a run-time error. So does a
// base that has no room left for the message: a TextStart or a header record
// number that no longer fits a word would point at another message, and a
// number above 32,767 would read back negative from the index, so nothing is
// written then. The posting asks BaseHolds first, so that it can refuse a
// reply instead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "board/board_session.h"
#include "board/msgbase_records.h"
#include "board/posting_journal.h"

namespace board {

// The highest message number the index holds as a positive number: no
// posting numbers a message above it.
inline constexpr std::uint16_t kHighestMsgNumber = 32767;
// Text and header records are numbered in words: 0 to 65,535.
inline constexpr std::uint32_t kMaxBaseRecords = 0x10000;

// How full the base is, as MSGINFO.BBS and the sizes of MSGHDR.BBS and
// MSGTXT.BBS stand.
struct BaseFill {
  std::uint16_t high_msg_number = 0;
  std::uint32_t header_records = 0;
  std::uint32_t text_records = 0;
};
// What messages to be posted take of the base: one number and one header
// each, and their text records.
struct BaseNeed {
  std::uint32_t messages = 0;
  std::uint32_t text_records = 0;
};

// Reads MSGINFO.BBS and the sizes of the base's files afresh, as other nodes
// may have posted since.
BaseFill ReadBaseFill(BoardSession& board);
// The base takes all of them: numbers up to 32,767, records up to 65,535.
bool BaseHolds(const BaseFill& fill, const BaseNeed& need);
// The records of MSGTXT.BBS a text takes: 255 characters each, at least one.
std::uint32_t TextRecordCount(std::string_view text);

struct AppendedMessage {
  std::uint16_t msg_number = 0;
  std::uint32_t header_record = 0;  // where the header landed in MSGHDR.BBS
};

// Called once the message has its number and TextStart, before its text is
// written: the posting shows its progress lines here.
using NumberedHook = std::function<void(const MsgHeader&)>;

// What a posting writes besides the message itself: the pending list it
// enters the header in, the fingerprint of the reply it posts, and the
// journal, open under the lock, to keep them in (null: the board's own,
// opened here).
struct PostingExtras {
  PendingKind pending = PendingKind::kNone;
  std::optional<ReplyFingerprint> fingerprint;
  PostingJournal* journal = nullptr;
};

// Appends the message to the board's base: reads MsgBaseInfo and counts
// the message in it (HighMsgNumber + 1 becomes MsgNumber, ActiveMsgCount + 1,
// AreaMsgCount of the header's area + 1); TextStart := the records of
// MSGTXT.BBS before the append; writes the text in records filled to 255
// characters each before the next (at least one record; TextCount := their
// number), the header, the MsgToEntry (ToName cut to 35), the index entry,
// the pending entry, and MsgBaseInfo back at record 0. The header is given
// composed; its number and text fields are set here.
//
// Every file is opened before the first byte is written, so a file that
// cannot be opened ends the run with the base unchanged; the undo record
// reaches the journal's disk before that byte, and is cleared (the
// fingerprint entered) once every file written is on disk
// (posting_journal.h).
AppendedMessage AppendMessage(BoardSession& board, MsgHeader& header, std::string_view text,
                              const NumberedHook& on_numbered = {},
                              const PostingExtras& extras = {});

enum class PendingList { kEchomail, kNetmail };

// Appends the header's record number to ECHOMAIL.BBS or NETMAIL.BBS in
// MessageBasePath, creating the file when it does not exist: a list entry
// on its own, outside any posting.
void AppendPending(const BoardSession& board, PendingList list, std::uint32_t header_record);

}  // namespace board
