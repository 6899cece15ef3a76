#include "import/reply_posting.h"

#include <string>
#include <utility>

#include "board/area_files.h"
#include "board/area_rights.h"
#include "board/board_open.h"
#include "board/msgbase_append.h"
#include "board/msgbase_reader.h"
#include "board/region_lock.h"
#include "import/origin_line.h"
#include "import/posting_lines.h"
#include "import/refusal_words.h"
#include "import/reply_header.h"
#include "platform/clock.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace importer {
namespace {

constexpr std::uint8_t kOriginLineOption = 0x01;
constexpr std::size_t kQwkNameWidth = 25;  // the From field of a header block

PreparedReply NotPosted(PostOutcome outcome, std::string line) {
  PreparedReply p;
  p.outcome = outcome;
  p.refusal = std::move(line);
  return p;
}

PreparedReply NoSuchArea(int area_number) {
  return NotPosted(PostOutcome::kNoSuchArea, "Conference " + std::to_string(area_number) +
                                                 " is no message area: reply not posted");
}

struct Refusal {
  std::string_view line;  // empty: not refused
  std::string_view word;  // refusal_words.h
};

// The reply keeps its area, which the report names.
PreparedReply Refused(PreparedReply p, const Refusal& refusal) {
  p.outcome = PostOutcome::kRefused;
  p.refusal = "Reply to " + p.area.AreaName() + " not posted: " + std::string(refusal.line);
  p.reason = refusal.word;
  return p;
}

// Why the uploader may not post this reply into the area; empty when he may.
Refusal UploaderRefusal(const board::AreaRecord& area, const board::UserRecord& user,
                        const qwk::QwkHeaderBlock& block) {
  const board::AreaRefusal refusal = board::WriteRefusal(area, user);
  if (refusal != board::AreaRefusal::kNone)
    return {board::RefusalReason(refusal), refusal::kNotUploadersArea};
  // Posted in public, a private reply would show what its writer meant for
  // one reader only.
  const bool private_reply = block.QwkStatus == '*' || block.QwkStatus == '+';
  if (private_reply && area.AreaPrivacy() == board::kAreaPublicOnly)
    return {"private reply, public area", refusal::kPrivateInPublicArea};
  return {};
}

// The uploader's name as USERS.BBS holds it, or his handle where the area
// forces handles, or allows aliases and the reply is from that handle.
std::string UploaderName(const board::AreaRecord& area, const board::UserRecord& user,
                         const qwk::QwkHeaderBlock& block) {
  const std::string handle = user.Handle();
  if (!text::TrimBlanks(handle).empty()) {
    if ((area.AreaOptions() & board::kAreaForcesHandles) != 0) return handle;
    const std::string from_key = text::MatchKey(text::WithoutTrailingControls(block.QwkFrom));
    const bool from_handle = from_key == text::MatchKey(text::Cut(handle, kQwkNameWidth));
    if ((area.AreaOptions() & board::kAreaAllowsAliases) != 0 && from_handle) return handle;
  }
  return user.UserName();
}

// A netmail reply without a valid NET> line goes back where the message it
// replies to came from: that number in the same area. False when there is
// no such message, or it names no origin.
bool DestinationFromRepliedMessage(board::BoardSession& b, int area_number,
                                   board::MsgHeader& header) {
  const std::uint16_t number = header.ReplyToNumber();
  if (number == 0 || number > board::kHighestMsgNumber) return false;
  // Other nodes may have posted since the files were opened.
  board::ReopenOrEnd(b.msg_idx);
  board::ReopenOrEnd(b.msg_hdr);
  board::MsgHeader replied;
  if (!board::FindMessageHeader(b.msg_idx, b.msg_hdr, static_cast<std::uint8_t>(area_number),
                                static_cast<std::int16_t>(number), replied)) {
    return false;
  }
  if (replied.OrigZone() == 0 && replied.OrigNet() == 0 && replied.OrigNode() == 0) return false;
  header.SetDestZone(replied.OrigZone());
  header.SetDestNet(replied.OrigNet());
  header.SetDestNode(replied.OrigNode());
  return true;
}

}  // namespace

PreparedReply PrepareReply(board::BoardSession& b, const PostingRules& rules, Reply& reply) {
  const qwk::QwkHeaderBlock block = qwk::QwkHeaderBlock::Decode(reply.header_block);

  // The whole conference word names the area: a high byte that is not 0
  // would otherwise put the reply into an unrelated area.
  const int area_number = block.QwkConference;
  if (area_number < 1 || area_number > board::kAreaCount) return NoSuchArea(area_number);
  PreparedReply p;
  p.area_number = area_number;
  board::ReadAreaRecord(b.ra_directory, area_number, p.area);
  const board::AreaRecord& area = p.area;
  if (area.AreaName().empty()) return NoSuchArea(area_number);  // an unused area slot
  if (rules.uploader != nullptr) {
    const Refusal refusal = UploaderRefusal(area, rules.uploader->user, block);
    if (!refusal.line.empty()) return Refused(std::move(p), refusal);
  }
  p.kind = b.areas[area_number].AreaKind();
  const board::BoardConfig::NetAddress address = board::AreaAddress(b.config, area);

  p.header = ComposeHeader({.block = block,
                            .area = static_cast<std::uint8_t>(area_number),
                            .area_kind = p.kind,
                            .area_privacy = area.AreaPrivacy(),
                            .address = address,
                            .mark_echo_exported = rules.mark_echo_exported,
                            .first_chunk = reply.text.Chunk(1),
                            .now = platform::CurrentClock().Now(),
                            .whole_subject = reply.WholeSubject,
                            .whole_to = reply.WholeTo});
  if (p.kind == board::kAreaNetmail && !ParseNetDestination(reply.text.Chunk(1)) &&
      !DestinationFromRepliedMessage(b, area_number, p.header)) {
    return Refused(std::move(p),
                   {"no NET> line, no message replied to", refusal::kNoNetDestination});
  }
  if (rules.uploader != nullptr)
    p.header.ReplaceFromName(UploaderName(area, rules.uploader->user, block));

  if (p.kind == board::kAreaEchomail) {
    const std::string origin =
        area.AreaOrigin().empty() ? b.config.DefaultOrigin() : area.AreaOrigin();
    AddOriginLine(reply.text, {.origin_text = origin,
                               .address = OriginAddress(address),
                               .wanted = (area.AreaOptions() & kOriginLineOption) != 0,
                               .tear_line_seen = reply.TearLineSeen,
                               .closing_origin_address = reply.ClosingOriginAddress});
  }
  return p;
}

namespace {

board::PendingKind PendingKindOf(std::uint8_t kind) {
  if (kind == board::kAreaEchomail) return board::PendingKind::kEchomail;
  if (kind == board::kAreaNetmail) return board::PendingKind::kNetmail;
  return board::PendingKind::kNone;
}

}  // namespace

PostOutcome PostReply(board::BoardSession& b, const PostingRules& rules, Reply& reply,
                      const std::optional<board::ReplyFingerprint>& fingerprint,
                      PostingResult* result) {
  PostingResult own;
  PostingResult& r = result != nullptr ? *result : own;
  r.prepared = PrepareReply(b, rules, reply);
  const PreparedReply& p = r.prepared;
  if (p.outcome != PostOutcome::kPosted) {
    ReportNotPosted(p.refusal);
    return p.outcome;
  }
  board::MsgHeader header = p.header;
  const std::string text = reply.text.Text();

  if (!board::LockMessageBase(b)) {
    ReportNotPosted("Message base busy: reply to " + p.area.AreaName() +
                    " not posted, import stopped");
    return PostOutcome::kBaseBusy;
  }
  // The journal as it stands under this hold of the lock: another node may
  // have posted this very reply since. The board's journal keeps what it
  // read before, so only what changed since is read.
  board::PostingJournal& journal = b.journal;
  journal.Open(b);
  if (fingerprint) {
    if (const std::optional<std::uint16_t> number = journal.FindPosted(*fingerprint)) {
      journal.Close();
      board::UnlockMessageBase(b);
      r.msg_number = *number;
      ReportAlreadyPosted(p.area, *number);
      return PostOutcome::kAlreadyPosted;
    }
  }
  const std::string out_of_step = board::BaseOutOfStep(b);
  if (!out_of_step.empty()) {
    journal.Close();
    board::UnlockMessageBase(b);
    ReportOutOfStep(out_of_step, p.area);
    return PostOutcome::kBaseOutOfStep;
  }
  // Checked under the lock: other nodes may have filled the base since the
  // import measured the packet.
  const board::BaseFill fill = board::ReadBaseFill(b);
  if (!board::BaseHolds(fill, {.messages = 1, .text_records = board::TextRecordCount(text)})) {
    journal.Close();
    board::UnlockMessageBase(b);
    ReportBaseFull(fill, p.area);
    return PostOutcome::kBaseFull;
  }
  const board::AppendedMessage appended = board::AppendMessage(
      b, header, text,
      [&](const board::MsgHeader& numbered) {
        ShowProgress("Posting message #", numbered, p.area, p.area_number, p.kind);
      },
      {.pending = PendingKindOf(p.kind), .fingerprint = fingerprint, .journal = &journal});
  r.msg_number = appended.msg_number;
  journal.Close();
  board::UnlockMessageBase(b);
  return PostOutcome::kPosted;
}

}  // namespace importer
