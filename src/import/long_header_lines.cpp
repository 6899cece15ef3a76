#include "import/long_header_lines.h"

#include "text/text_helpers.h"

namespace importer {
namespace {

constexpr char kLineEnd = static_cast<char>(qwk::kQwkLineEnd);
constexpr std::size_t kFieldWidth = 25;

// The value of line when it starts with label in any case.
bool LabelledValue(std::string_view line, std::string_view label, std::string_view& value) {
  if (line.size() < label.size() || text::UpperCase(line.substr(0, label.size())) != label)
    return false;
  value = line.substr(label.size());
  return true;
}

bool ContinuesField(std::string_view value, std::string_view field) {
  const std::string held = text::WithoutTrailingControls(field);
  return !held.empty() && value.size() > kFieldWidth && value.substr(0, held.size()) == held;
}

}  // namespace

LongHeaderLines TakeLongHeaderLines(std::string_view qwk_text, const qwk::QwkHeaderBlock& block) {
  LongHeaderLines taken;
  std::size_t at = 0;
  while (at < qwk_text.size()) {
    const std::size_t end = qwk_text.find(kLineEnd, at);
    if (end == std::string_view::npos) break;  // a line not ended here is text
    const std::string_view line = qwk_text.substr(at, end - at);
    std::string_view value;
    if (taken.subject.empty() && LabelledValue(line, "SUBJECT: ", value) &&
        ContinuesField(value, block.QwkSubject)) {
      taken.subject = std::string(value);
    } else if (taken.to.empty() && LabelledValue(line, "TO: ", value) &&
               ContinuesField(value, block.QwkTo)) {
      taken.to = std::string(value);
    } else {
      break;
    }
    at = end + 1;
  }
  if (at > 0 && at < qwk_text.size() && qwk_text[at] == kLineEnd) ++at;
  taken.length = at;
  return taken;
}

}  // namespace importer
