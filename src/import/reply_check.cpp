/*
 * Judges a packet's replies against a single reading of the base. LookAtBase must fill the
 * CheckedBase first; CheckReply then takes the replies one by one, with its tests in the order
 * PostReply has them. A reply that passes is counted into that shared state, so the next one finds
 * a higher number and less room. One that fails leaves the counts as they were.
 */
#include "import/reply_check.h"

#include "import/posting_lines.h"
#include "screen/screen.h"

namespace importer {

void LookAtBase(board::BoardSession& board, CheckedBase& base) {
  if (!base.journal.Look(board)) {
    screen::ConsoleWriteLine("\aPosting journal damaged: a posting run starts it afresh");
  }
  if (base.journal.Undo().pending) {
    screen::ConsoleWriteLine("An unfinished posting is in the journal: a posting run");
    screen::ConsoleWriteLine("first finishes or undoes it; the numbers shown may differ");
  } else {
    base.out_of_step = board::BaseOutOfStep(board);
  }
  base.fill = board::ReadBaseFill(board);
}

PostOutcome CheckReply(board::BoardSession& board, const PostingRules& rules, Reply& reply,
                       const board::ReplyFingerprint& fingerprint, CheckedBase& base,
                       PostingResult& result) {
  result.prepared = PrepareReply(board, rules, reply);
  const PreparedReply& p = result.prepared;
  if (p.outcome != PostOutcome::kPosted) {
    ReportNotPosted(p.refusal);
    return p.outcome;
  }
  // Looked up ahead of the two tests of the base, so a reply already posted is reported as that
  // even when the base is full or out of step.
  if (const std::optional<std::uint16_t> number = base.journal.FindPosted(fingerprint)) {
    result.msg_number = *number;
    ReportAlreadyPosted(p.area, *number);
    return PostOutcome::kAlreadyPosted;
  }
  if (!base.out_of_step.empty()) {
    ReportOutOfStep(base.out_of_step, p.area);
    return PostOutcome::kBaseOutOfStep;
  }
  // Counted only after PrepareReply, which may add an origin line to the text of an echomail
  // reply.
  const std::uint32_t records = board::TextRecordCount(reply.text.Text());
  if (!board::BaseHolds(base.fill, {.messages = 1, .text_records = records})) {
    ReportBaseFull(base.fill, p.area);
    return PostOutcome::kBaseFull;
  }
  // As the append numbers it: the number after the highest one.
  ++base.fill.high_msg_number;
  ++base.fill.header_records;
  base.fill.text_records += records;
  result.msg_number = base.fill.high_msg_number;
  board::MsgHeader header = p.header;
  header.SetMsgNumber(result.msg_number);
  ShowProgress("Would post message #", header, p.area, p.area_number, p.kind);
  if (reply.TextCut) screen::ConsoleWriteLine("The text is too long: its excess would be cut");
  return PostOutcome::kPosted;
}

}  // namespace importer
