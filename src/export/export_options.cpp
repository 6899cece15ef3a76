/*
 * Turns command-line words into export settings and finds a free name for an older packet. Words
 * are upper-cased before matching, and those that match no option are passed over in silence.
 */
#include "export/export_options.h"

#include "platform/dos_path.h"
#include "platform/files.h"
#include "text/text_helpers.h"

namespace exporter {

ExportOptions ReadExportOptions(const std::vector<std::string>& words) {
  ExportOptions o;
  for (const std::string& word : words) {
    const std::string upper = text::UpperCase(word);
    const std::string_view u = upper;
    if (u.substr(0, 3) == "/N:") {
      const std::string_view value = u.substr(3);
      // The name ends at the first dot, or runs to the end without one, and keeps 8 characters:
      // "averylongname" gives "AVERYLON".
      o.PacketName = text::Cut(value.substr(0, value.find('.')), 8);
    }
    if (u.substr(0, 3) == "/D:") o.TargetDir = text::Cut(u.substr(3), 255);
    if (!o.TargetDir.empty()) {
      // Cut again because the added backslash could make 256 characters.
      o.TargetDir = text::Cut(
          platform::WithFinalBackslash(o.TargetDir, platform::SeparatorsAtEnd::kBackslash), 255);
    }
    if (u == "/NU") o.UpdatePointers = false;
    if (u == "/NS") o.LinkWatchMode = true;
    if (u == "/X") o.ExtendedPacket = true;
    if (u == "/V") o.CheckOnly = true;
  }
  return o;
}

std::string FreeOlderPacketName(const std::string& base) {
  for (int i = 1; i <= 99; ++i) {
    const std::string candidate = base + (i < 10 ? ".QW" : ".Q") + std::to_string(i);
    // A name taken in any form, a dangling link too, is passed over: the
    // rename would refuse it.
    if (!platform::EntryExists(candidate)) return candidate;
  }
  return {};
}

}  // namespace exporter
