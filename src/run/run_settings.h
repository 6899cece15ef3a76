// The settings of one run, taken from the environment and the command line:
// parsed once by the entry, then handed to the board set-up and to the
// export or the import, read-only.
#pragma once

#include <string>
#include <vector>

#include "export/export_options.h"
#include "import/import_options.h"

namespace run {

struct RunSettings {
  std::string RaDirectory;  // RA, ending in "\"
  std::string RaValue;      // RA as the environment holds it
  bool ImportMode = false;  // /R
  std::string
      CommandLineName;  // the words that are not options; export only (else Import.UploaderName)
  std::vector<std::string> Words;  // every command-line word, as typed
  importer::ImportOptions Import;  // /F:, /K, /H, /L, /S, /E, /NOVIA, /MAX:, the uploader
  exporter::ExportOptions Export;  // /D:, /N:, /NU, /NS
};

}  // namespace run
