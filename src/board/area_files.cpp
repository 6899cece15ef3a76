/*
 * Loads the records of MESSAGES.RA, all 200 for the board set-up or a single one afresh, and
 * answers from records already in memory whether an area is selected and which address it uses.
 * Area numbers count from 1 and file records from 0, so the two readers shift by one.
 */
#include "board/area_files.h"

#include <string>

#include "board/board_open.h"
#include "platform/dos_error.h"
#include "platform/run_error.h"

namespace board {
namespace {

constexpr int kSelectionWords = static_cast<int>(UserRecord::kAreaSelectionWords.count);
// Four words make one address, so 40 words give ten entries.
constexpr int kNetAddressCount = static_cast<int>(BoardConfig::kNetAddressWords.count / 4);

std::string AreaFileName(std::string_view ra_dir) {
  return std::string(ra_dir) + "MESSAGES.RA";
}

}  // namespace

int LoadAreaTable(std::string_view ra_dir, AreaTable& table) {
  platform::TypedFile file;
  const int error = OpenBoardFile<AreaRecord>(file, AreaFileName(ra_dir));
  if (error != 0) return error;
  for (int area = 1; area <= kAreaCount; ++area) file.Read(table[area].bytes());
  file.Close();
  return 0;
}

void ReadAreaRecord(std::string_view ra_dir, int area, AreaRecord& record) {
  platform::TypedFile file;
  OpenBoardFileOrEnd<AreaRecord>(file, AreaFileName(ra_dir));
  // Runs after the open, so a file that cannot be opened is reported first and DosPath names the
  // file; area 0 would otherwise seek to record 4294967295.
  if (area < 1 || area > kAreaCount) {
    platform::RunTimeError(platform::kDosReadPastEnd, file.DosPath(),
                           "no area record for area " + std::to_string(area));
  }
  file.Seek(static_cast<std::uint32_t>(area - 1));
  file.Read(record.bytes());
  file.Close();
}

bool AreaSelected(const UserRecord& user, int area) {
  // Empty slots hold 0, so without this test area 0 would count as selected.
  if (area < 1 || area > kAreaCount) return false;
  for (int k = 0; k < kSelectionWords; ++k) {
    if (user.AreaSelectionWord(k) == area) return true;
  }
  return false;
}

BoardConfig::NetAddress AreaAddress(const BoardConfig& config, const AreaRecord& area) {
  const int k = area.AkaIndex();
  return config.NetAddresses(k < kNetAddressCount ? k : 0);
}

}  // namespace board
