// The check-only import (/V): each reply judged as the posting would judge
// it, and a line that says what a posting run would do with it, with the
// message number it would get if the base did not change meanwhile. The
// base, the posting journal and the pending lists are only read: no lock is
// taken, nothing is created, written or recovered.
//
// An unfinished posting in the journal is left as it is: a posting run
// first finishes or undoes it, which the check cannot tell without writing.
// The check says so, judges the base as it stands and the journal's
// finished postings, and does not call the base out of step (the unfinished
// posting may be all that puts it so). A damaged journal is taken as empty,
// as a posting run starts it afresh; the check says that too.
#pragma once

#include <optional>
#include <string>

#include "board/board_session.h"
#include "board/msgbase_append.h"
#include "board/posting_journal.h"
#include "import/reply_posting.h"
#include "import/reply_reader.h"

namespace importer {

// The base as the check sees it, and the replies judged to be posted so far
// counted into it: the next one gets the number after theirs.
struct CheckedBase {
  board::PostingJournal journal;  // looked at, never written
  board::BaseFill fill;
  std::string out_of_step;  // empty when the files agree, or cannot be judged
};

// Reads what the check needs of the base before its first reply.
void LookAtBase(board::BoardSession& board, CheckedBase& base);

// Judges the reply last read as PostReply would post it, and shows the
// lines of that: the same lines for a reply not to be posted, "Would post
// message #n" and the names for one to be posted.
PostOutcome CheckReply(board::BoardSession& board, const PostingRules& rules, Reply& reply,
                       const board::ReplyFingerprint& fingerprint, CheckedBase& base,
                       PostingResult& result);

}  // namespace importer
