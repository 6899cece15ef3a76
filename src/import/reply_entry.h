// A reply's entry in the run report: where it stands in the reply file, its
// conference, area, addressee, sender and subject, and the verdict on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "import/reply_posting.h"
#include "import/reply_reader.h"
#include "report/run_report.h"

namespace importer {

// The entry of a reply whose header block starts at `block`: the names and
// subject as the base would store them from the header block (its whole
// subject and addressee where the text gave them). With `prepared`, the
// area's name, and for a reply made ready to be posted, the names and
// subject of its composed header: the sender as posted. The verdict is
// left to the caller.
report::ReplyReported ReplyEntry(std::uint32_t block, const Reply& reply,
                                 const PreparedReply* prepared);

// The verdict of what the posting (or the check) did with the reply.
void SetVerdict(report::ReplyReported& entry, PostOutcome outcome, const PostingResult& result,
                bool text_cut);

// The reason word of a refusal that stops the import there.
std::string_view StopReason(PostOutcome outcome);

}  // namespace importer
