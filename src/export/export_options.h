// The export's own options, read from every command-line word in order; a
// later option of the same kind overrides an earlier one.
#pragma once

#include <string>
#include <vector>

namespace exporter {

struct ExportOptions {
  std::string PacketName = "DESKMAIL";  // /N:, up to 8 characters
  std::string TargetDir;                // /D:, empty or ending in "\"
  bool UpdatePointers = true;           // /NU clears
  bool LinkWatchMode = false;           // /NS sets
  // /X sets: the packet also holds TOREADER.EXT and DOOR.ID, and a message
  // whose subject or names do not fit the header block carries them whole
  // in lines at the start of its text.
  bool ExtendedPacket = false;
  // /V: the scan shown as it would run; no packet, no pointers, no marks.
  bool CheckOnly = false;
};

ExportOptions ReadExportOptions(const std::vector<std::string>& words);

// The name an older packet is renamed to: .QW1 to .QW9, then .Q10 to .Q99,
// the first under which nothing exists (no file, directory or link, dangling
// or not); empty when all are taken.
std::string FreeOlderPacketName(const std::string& packet_path_without_extension);

}  // namespace exporter
