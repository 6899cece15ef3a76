// The index files of a QWK packet: one per area with exported messages
// (001.NDX to 200.NDX) and PERSONAL.NDX for the messages addressed to the
// user. Each holds 5-byte records, one per message, in the order written.
//
// At most one area index file is open at a time: it is closed when a message
// of another area comes and opened again, and appended to, when its area
// comes back. The first time a run opens an area's file it empties it, so a
// file left over from an earlier run, which points into an older
// MESSAGES.DAT, never carries stale records into the new packet.
//
// Any failure to create, write or close a file ends the run as a run-time
// error; files written so far stay.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/output_file.h"

namespace qwk {

struct NdxRecord {
  static constexpr std::size_t kSize = 5;
  std::uint32_t NdxBlockNumber = 0;  // 0, 4 bytes: header block number, as MBF single
  std::uint8_t NdxConference = 0;    // 4, 1 byte: area number

  std::array<std::uint8_t, kSize> Encode() const;
};

// "001.NDX" for area 1, "200.NDX" for area 200.
std::string AreaIndexName(std::uint8_t area);

class IndexFiles {
 public:
  // Creates (or empties) target_dir + "PERSONAL.NDX" and remembers the target
  // directory and the user's UserName for the rest of the run.
  void BeginIndexFiles(std::string_view target_dir, std::string_view user_name);

  // Appends the record of one message to its area's index file and, when
  // qwk_to (the header block's 25-character QwkTo) names the user, to
  // PERSONAL.NDX. Both sides are compared trimmed and upper-cased.
  void AddIndexEntries(std::uint32_t header_block_number, std::uint8_t area,
                       std::string_view qwk_to);

  // Closes the open area index file when anything was exported, then
  // PERSONAL.NDX.
  void EndIndexFiles(bool any_exported);

  const std::string& OpenAreaIndex() const { return open_area_index_; }

 private:
  void OpenAreaFile(std::uint8_t area);

  std::string target_dir_;
  std::string user_key_;  // UserName trimmed and upper-cased
  std::string open_area_index_;
  platform::OutputFile area_file_;
  platform::OutputFile personal_file_;
  std::bitset<256> opened_this_run_;
};

}  // namespace qwk
