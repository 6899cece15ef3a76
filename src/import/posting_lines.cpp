#include "import/posting_lines.h"

#include "screen/screen.h"
#include "text/text_helpers.h"

namespace importer {
namespace {

constexpr std::size_t kNameColumn = 27;
constexpr std::size_t kSubjectShown = 25;

std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

std::string_view KindName(std::uint8_t kind) {
  if (kind == board::kAreaEchomail) return " Echomail";
  if (kind == board::kAreaNetmail) return " NetMail";
  return " Local Mail";
}

}  // namespace

void ShowProgress(std::string_view lead, const board::MsgHeader& h, const board::AreaRecord& area,
                  int area_number, std::uint8_t kind) {
  // Names, subject and area name come from the reply and the area file:
  // shown as data, every byte as its glyph.
  screen::ConsoleWrite(std::string(lead) +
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

void ReportAlreadyPosted(const board::AreaRecord& area, std::uint16_t number) {
  screen::ConsoleWrite("Reply to ");
  screen::ConsoleWriteData(area.AreaName());
  screen::ConsoleWriteLine(" already posted as message #" +
                           std::to_string(static_cast<std::int16_t>(number)) + ": passed over");
}

void ReportOutOfStep(const std::string& detail, const board::AreaRecord& area) {
  screen::ConsoleWriteLine("\aMessage base out of step:");
  screen::ConsoleWriteLine(detail);
  ReportNotPosted("Reply to " + area.AreaName() + " not posted, import stopped");
}

void ReportBaseFull(const board::BaseFill& fill, const board::AreaRecord& area) {
  screen::ConsoleWriteLine("\aMessage base full: reply to " + area.AreaName() +
                           " not posted, import stopped");
  screen::ConsoleWriteLine(BaseFillLine(fill));
  screen::Pause(kNotPostedPauseMs);
}

std::string BaseFillLine(const board::BaseFill& fill) {
  return "Base full (#" + std::to_string(fill.high_msg_number) + " of " +
         std::to_string(board::kHighestMsgNumber) + ", " + std::to_string(fill.text_records) +
         " of " + std::to_string(board::kMaxBaseRecords) + " text records): needs packing";
}

}  // namespace importer
