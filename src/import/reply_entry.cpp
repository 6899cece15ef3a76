/*
 * Fills a reply's report entry in two steps: ReplyEntry sets where the reply stands and its names,
 * and SetVerdict then adds what became of it. A posted or already posted reply gets its message
 * number, a refused one a reason word. For the outcomes that stop an import SetVerdict asks
 * StopReason, so both give the same word.
 */
#include "import/reply_entry.h"

#include "import/refusal_words.h"
#include "import/reply_header.h"
#include "qwk/qwk_header_block.h"

namespace importer {

report::ReplyReported ReplyEntry(std::uint32_t block, const Reply& reply,
                                 const PreparedReply* prepared) {
  const qwk::QwkHeaderBlock header = qwk::QwkHeaderBlock::Decode(reply.header_block);
  report::ReplyReported entry;
  entry.Block = block;
  entry.Conference = header.QwkConference;
  if (prepared != nullptr) entry.Area = prepared->area.AreaName();
  // kPosted here says only that PrepareReply found nothing against the reply. One then turned away
  // by a busy or full base still shows its composed names.
  if (prepared != nullptr && prepared->outcome == PostOutcome::kPosted) {
    entry.To = prepared->header.ToName();
    entry.From = prepared->header.FromName();
    entry.Subject = prepared->header.Subject();
  } else {
    // The header of a refused reply may not be composed yet, or may still lack the uploader's
    // name, so the block's own fields are taken.
    entry.To = StoredName(reply.WholeTo.empty() ? header.QwkTo : reply.WholeTo);
    entry.From = StoredName(header.QwkFrom);
    entry.Subject =
        StoredSubject(reply.WholeSubject.empty() ? header.QwkSubject : reply.WholeSubject);
  }
  return entry;
}

std::string_view StopReason(PostOutcome outcome) {
  switch (outcome) {
    case PostOutcome::kBaseBusy:
      return refusal::kBaseBusy;
    case PostOutcome::kBaseFull:
      return refusal::kNoRoom;
    case PostOutcome::kBaseOutOfStep:
      return refusal::kOutOfStep;
    default:
      // The other outcomes have no stop word; a plain refusal carries its own in the prepared
      // reply.
      return {};
  }
}

void SetVerdict(report::ReplyReported& entry, PostOutcome outcome, const PostingResult& result,
                bool text_cut) {
  using report::ReplyVerdict;
  switch (outcome) {
    case PostOutcome::kPosted:
      entry.Verdict = ReplyVerdict::kPosted;
      entry.MessageNumber = result.msg_number;
      entry.TextCut = text_cut;
      return;
    case PostOutcome::kAlreadyPosted:
      entry.Verdict = ReplyVerdict::kAlreadyPosted;
      entry.MessageNumber = result.msg_number;
      return;
    case PostOutcome::kNoSuchArea:
      entry.Verdict = ReplyVerdict::kNoArea;
      return;
    case PostOutcome::kRefused:
      entry.Verdict = ReplyVerdict::kRefused;
      entry.Reason = result.prepared.reason;
      return;
    case PostOutcome::kBaseBusy:
    case PostOutcome::kBaseFull:
    case PostOutcome::kBaseOutOfStep:
      entry.Verdict = ReplyVerdict::kRefused;
      entry.Reason = StopReason(outcome);
      return;
  }
}

}  // namespace importer
