#include "import/reply_posting.h"

#include <string>

#include "board/area_files.h"
#include "board/msgbase_append.h"
#include "board/region_lock.h"
#include "import/origin_line.h"
#include "import/reply_header.h"
#include "platform/clock.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace importer {
namespace {

constexpr std::size_t kNameColumn = 27;
constexpr std::size_t kSubjectShown = 25;
constexpr std::uint8_t kOriginLineOption = 0x01;

std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

std::string_view KindName(std::uint8_t kind) {
  if (kind == board::kAreaEchomail) return " Echomail";
  if (kind == board::kAreaNetmail) return " NetMail";
  return " Local Mail";
}

void ShowProgress(const board::MsgHeader& h, const board::AreaRecord& area, int area_number,
                  std::uint8_t kind) {
  // Names, subject and area name come from the reply and the area file:
  // shown as data, every byte as its glyph.
  screen::ConsoleWrite("Posting message #" +
                       std::to_string(static_cast<std::int16_t>(h.MsgNumber())) + " to ");
  screen::ConsoleWriteData(area.AreaName());
  screen::ConsoleWriteLine(" - Board " + std::to_string(area_number) + std::string(KindName(kind)));
  screen::ConsoleWriteData(Padded(h.FromName(), kNameColumn) + Padded(h.ToName(), kNameColumn) +
                           text::Cut(h.Subject(), kSubjectShown));
  screen::ConsoleWriteLine();
}

void ReportNotPosted(const std::string& line) {
  screen::ConsoleWriteLine("\a" + line);
  screen::Pause(kNotPostedPauseMs);
}

PostOutcome NoSuchArea(int area_number) {
  ReportNotPosted("Conference " + std::to_string(area_number) +
                  " is no message area: reply not posted");
  return PostOutcome::kNoSuchArea;
}

}  // namespace

PostOutcome PostReply(board::BoardSession& b, bool mark_echo_exported, Reply& reply) {
  const qwk::QwkHeaderBlock block = qwk::QwkHeaderBlock::Decode(reply.header_block);

  // The whole conference word names the area: a high byte that is not 0
  // would otherwise put the reply into an unrelated area.
  const int area_number = block.QwkConference;
  if (area_number < 1 || area_number > board::kAreaCount) return NoSuchArea(area_number);
  board::AreaRecord area;
  board::ReadAreaRecord(b.ra_directory, area_number, area);
  if (area.AreaName().empty()) return NoSuchArea(area_number);  // an unused area slot
  const std::uint8_t kind = b.areas[area_number].AreaKind();
  const board::BoardConfig::NetAddress address = board::AreaAddress(b.config, area);

  if (kind == board::kAreaEchomail) {
    const std::string origin =
        area.AreaOrigin().empty() ? b.config.DefaultOrigin() : area.AreaOrigin();
    AddOriginLine(reply.text, {.origin_text = origin,
                               .address = OriginAddress(address),
                               .wanted = (area.AreaOptions() & kOriginLineOption) != 0,
                               .tear_line_seen = reply.TearLineSeen,
                               .closing_origin_address = reply.ClosingOriginAddress});
  }
  board::MsgHeader header = ComposeHeader({.block = block,
                                           .area = static_cast<std::uint8_t>(area_number),
                                           .area_kind = kind,
                                           .area_privacy = area.AreaPrivacy(),
                                           .address = address,
                                           .mark_echo_exported = mark_echo_exported,
                                           .first_chunk = reply.text.Chunk(1),
                                           .now = platform::CurrentClock().Now()});

  if (!board::LockMessageBase(b)) {
    ReportNotPosted("Message base busy: reply to " + area.AreaName() +
                    " not posted, import stopped");
    return PostOutcome::kBaseBusy;
  }
  const board::AppendedMessage appended = board::AppendMessage(
      b, header, reply.text.Text(),
      [&](const board::MsgHeader& numbered) { ShowProgress(numbered, area, area_number, kind); });
  if (kind == board::kAreaEchomail)
    board::AppendPending(b, board::PendingList::kEchomail, appended.header_record);
  if (kind == board::kAreaNetmail)
    board::AppendPending(b, board::PendingList::kNetmail, appended.header_record);
  board::UnlockMessageBase(b);
  return PostOutcome::kPosted;
}

}  // namespace importer
