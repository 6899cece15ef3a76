// The settings of one run, taken from the environment and the command line;
// written once by the entry, read-only afterwards.
#pragma once

#include <string>
#include <vector>

namespace run {

struct RunSettings {
  std::string RaDirectory;       // RA, ending in "\"
  std::string RaValue;           // RA as the environment holds it
  bool ImportMode = false;       // /R
  std::string RepFileName;       // /F:, up to 12 characters, upper case
  bool DeleteRepFile = false;    // /K
  bool StripHighAscii = true;    // /H clears
  bool StripLowAscii = true;     // /L clears
  bool StripTearLines = false;   // /S
  bool MarkEchoExported = false; // /E
  bool NoViaLine = false;        // /NOVIA
  std::string CommandLineName;   // the words that are not options; export only
  std::vector<std::string> Words;  // every command-line word, as typed
};

const RunSettings& Settings();
RunSettings& MutableSettings();  // the entry only

}  // namespace run
