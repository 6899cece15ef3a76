// The import's own options, read from the command line by the entry.
#pragma once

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
};

}  // namespace importer
