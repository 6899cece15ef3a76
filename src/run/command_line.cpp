/*
 * Turns the command line into settings in two separate passes: ApplyOptions takes the words it
 * knows as options, and BuildCommandLineName joins those without a leading slash. Options match in
 * either case because ApplyOptions tests an upper-case copy, while the name keeps its letters as
 * typed. A reply packet is named and looked up during the option pass itself.
 */
#include "run/command_line.h"

#include <cstdint>

#include "import/decimal_text.h"
#include "platform/files.h"
#include "text/text_helpers.h"

namespace run {

std::string ReplyPacketName(std::string_view after_prefix) {
  std::string name = text::Cut(after_prefix, 12);
  // LONGNAME1 grows to LONGNAME1.REP, 13 characters, and the second cut leaves LONGNAME1.RE.
  if (text::RightPart(name, 4) != ".REP") name = text::Cut(name + ".REP", 12);
  return name;
}

bool ReplyPacketExists(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  return platform::FileExists(name);
}

std::optional<std::uint32_t> MaxRepliesValue(std::string_view after_prefix) {
  const std::optional<std::int64_t> value = importer::ParseDecimal(after_prefix);
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::uint32_t>(*value);  // below 2^32: ParseDecimal's range
}

bool ApplyOptions(const std::vector<std::string>& words, RunSettings& s) {
  for (const std::string& word : words) {
    const std::string u = text::UpperCase(word);
    const std::string_view v = u;
    if (v == "/E") s.Import.MarkEchoExported = true;
    if (v == "/R") s.ImportMode = true;
    if (v == "/S") s.Import.StripTearLines = true;
    if (v == "/NOVIA") s.Import.NoViaLine = true;
    if (v == "/V") s.Import.CheckOnly = true;
    if (v.substr(0, 3) == "/F:") {
      s.Import.RepFileName = ReplyPacketName(v.substr(3));
      if (!ReplyPacketExists(s.Import.RepFileName)) return false;
    }
    if (v.substr(0, 5) == "/MAX:") {
      // A bad number leaves an earlier cap standing: /MAX:5 /MAX:x keeps 5.
      if (const auto cap = MaxRepliesValue(v.substr(5))) s.Import.MaxReplies = cap;
    }
    // Prefix tests, unlike the whole-word ones above: /Keep sets the delete flag just as /K does.
    if (v.substr(0, 2) == "/K") s.Import.DeleteRepFile = true;
    if (v.substr(0, 2) == "/H") s.Import.StripHighAscii = false;
    if (v.substr(0, 2) == "/L") s.Import.StripLowAscii = false;
  }
  return true;
}

std::string BuildCommandLineName(const std::vector<std::string>& words, bool import_mode) {
  std::string name;
  if (import_mode) return name;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].front() == '/') continue;
    // The blank depends on the word's place, not on name being empty, so /NU Joe gives " Joe".
    name = text::Cut(i == 0 ? name + words[i] : name + " " + words[i], 255);
  }
  return name;
}

}  // namespace run
