/*
 * Decides whether a directory entry bears the name of a packet file, and picks such names out of
 * the entries the platform lists as no plain files.
 */
#include "export/packet_files.h"

#include "platform/files.h"
#include "text/text_helpers.h"

namespace exporter {

// The digits are checked one by one, so a sign or blank is refused. "042.NDX" gives 42 and passes;
// "000.NDX" and "201.NDX" fail the range.
bool IsAreaIndexName(std::string_view name) {
  if (name.size() != 7 || text::UpperCase(name.substr(3)) != ".NDX") return false;
  int area = 0;
  for (char c : name.substr(0, 3)) {
    if (c < '0' || c > '9') return false;
    area = area * 10 + (c - '0');
  }
  return area >= 1 && area <= 200;
}

bool IsPacketFileName(std::string_view name, bool extended_packet) {
  const std::string upper = text::UpperCase(name);
  // In a plain packet these two names fall through and are refused.
  if (extended_packet && (upper == kToReaderFileName || upper == kDoorIdFileName)) return true;
  return upper == "MESSAGES.DAT" || upper == "PERSONAL.NDX" || upper == "CONTROL.DAT" ||
         IsAreaIndexName(name);
}

std::vector<std::string> EntriesInPacketFilesPlace(std::string_view target_dir,
                                                   bool extended_packet) {
  std::vector<std::string> found;
  for (std::string& name : platform::ListOtherEntries(target_dir, "*.*")) {
    if (IsPacketFileName(name, extended_packet)) found.push_back(std::move(name));
  }
  return found;
}

}  // namespace exporter
