// The import's own options, read from the command line by the entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace importer {

struct ImportOptions {
  std::string RepFileName;        // /F:, up to 12 characters, upper case
  bool DeleteRepFile = false;     // /K
  bool StripHighAscii = true;     // /H clears
  bool StripLowAscii = true;      // /L clears
  bool StripTearLines = false;    // /S
  bool MarkEchoExported = false;  // /E
  bool NoViaLine = false;         // /NOVIA
  // /V: every reply judged and shown as it would be posted; nothing written.
  bool CheckOnly = false;
  // /MAX:n: a packet of more than n replies is refused whole.
  std::optional<std::uint32_t> MaxReplies;
  // The words that are not options: the user whose upload the packet is.
  // Empty: the sysop's own packet, whose From fields and areas are trusted.
  std::string UploaderName;
};

}  // namespace importer
