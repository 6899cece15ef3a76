// Posting one reply into the board's message base: the reply's area record
// read afresh, an origin line for echomail, the header composed, and then,
// under the message base lock, the text, header and index records appended,
// MSGINFO.BBS counted up and the message entered in ECHOMAIL.BBS or
// NETMAIL.BBS. Two progress lines go to the console output stream.
//
// A packet uploaded by a user is posted under his name (or his handle where
// the area asks for it), and only where he may read and write
// (board/area_rights.h); without an uploader the packet is the sysop's own
// and its From fields and areas are trusted.
//
// A netmail reply without a valid NET> line goes to the origin address of
// the message it replies to, that number in the same area.
//
// A reply whose conference is no area of the board (outside 1..200, or an
// unused area slot) is not posted; nor is one the uploader may not post, a
// netmail reply with no destination, one the base has no room for, or one
// for which the lock cannot be had after all its retries. Each of these is
// reported by a bell line and a pause, and nothing is written. So is a base
// whose files are out of step in a way no unfinished posting explains
// (posting_journal.h): it is not written to. A failed file
// operation ends the program as a run-time error.
#pragma once

#include <optional>
#include <string>

#include "board/board_session.h"
#include "board/msgbase_append.h"
#include "board/posting_journal.h"
#include "import/posting_lines.h"
#include "import/reply_reader.h"

namespace importer {

enum class PostOutcome {
  kPosted,
  kNoSuchArea,     // passed over; the import goes on with the next reply
  kRefused,        // not the uploader's to post, or no netmail destination: passed over
  kBaseBusy,       // the lock could not be had: the import stops
  kBaseFull,       // no room for it in the base: the import stops
  kAlreadyPosted,  // the journal has it as posted before: passed over, not kept
  kBaseOutOfStep,  // the base's files disagree: nothing posted, the import stops
};

struct PostingRules {
  bool mark_echo_exported = false;               // /E
  const board::UserSession* uploader = nullptr;  // null: the sysop's own packet
};

// A reply made ready for the base: its area, and its header composed, its
// text with the origin line in place; or why it is not to be posted (a
// refused reply still names its area).
struct PreparedReply {
  PostOutcome outcome = PostOutcome::kPosted;  // kPosted, kNoSuchArea or kRefused
  std::string refusal;                         // the line that says why, without the bell
  std::string_view reason;                     // kRefused: its word (refusal_words.h)
  int area_number = 0;
  board::AreaRecord area;
  std::uint8_t kind = 0;
  board::MsgHeader header;
};

// Everything of the posting that writes nothing and shows nothing: the
// import also uses it to work out, before the first posting, what the
// packet needs of the base. The origin line goes into reply.text.
PreparedReply PrepareReply(board::BoardSession& board, const PostingRules& rules, Reply& reply);

// What became of a reply, for the run report: how it was made ready, and
// the number it got or had.
struct PostingResult {
  PreparedReply prepared;
  std::uint16_t msg_number = 0;  // kPosted and kAlreadyPosted
};

// Posts the reply last read into the board's base; its text gets the origin
// line in place. With a fingerprint (of the reply's own blocks in the reply
// file), a reply the posting journal has as posted already is passed over
// with a line that says so, and the fingerprint is kept with the posting.
// With a result, what became of the reply is put there.
PostOutcome PostReply(board::BoardSession& board, const PostingRules& rules, Reply& reply,
                      const std::optional<board::ReplyFingerprint>& fingerprint = {},
                      PostingResult* result = nullptr);

}  // namespace importer
