// The index files of a QWK packet: one per area with exported messages
// (001.NDX to 200.NDX) and PERSONAL.NDX for the messages addressed to the
// user. Each holds 5-byte records, one per message, in the order written.
//
// Messages come in the order of the message base's index, so the areas
// interleave, on a busy base from one message to the next. Closing one area's
// file and opening another for every message would cost a few system calls
// per 5-byte record; instead each area's records are gathered in a fixed
// slot of memory (kAreaPieceRecords records, the same memory whatever the
// size of the base) and appended to its file a piece at a time: when the slot
// is full, and for every area at EndIndexFiles. At most one area index file
// is open at a time, and only while a piece is written. The first piece a run
// writes to an area's file empties the file first, so a file left over from
// an earlier run, which points into an older MESSAGES.DAT, never carries
// stale records into the new packet.
//
// Any failure to create, write or close a file ends the run as a run-time
// error; files written so far stay (records still gathered are lost, as the
// buffered part of any packet file is).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"
#include "qwk/ndx_record.h"

namespace exporter {

// "001.NDX" for area 1, "200.NDX" for area 200.
std::string AreaIndexName(std::uint8_t area);

// Whether a name (a header block's QwkTo), trimmed and upper-cased, is
// user_key (a user's name as text::MatchKey gives it): what puts a message
// into PERSONAL.NDX.
bool NamesUser(std::string_view name, std::string_view user_key);

class IndexFiles {
 public:
  // Creates (or empties) target_dir + "PERSONAL.NDX" and remembers the target
  // directory and the user's UserName for the rest of the run.
  void BeginIndexFiles(std::string_view target_dir, std::string_view user_name);
  // For a check-only run: every later call does nothing; no file is erased,
  // made or written, and no memory is taken for the pieces.
  void BeginUnwritten();

  // Appends the record of one message to its area's index file and, when
  // qwk_to (the header block's 25-character QwkTo) names the user, to
  // PERSONAL.NDX. Both sides are compared trimmed and upper-cased.
  void AddIndexEntries(std::uint32_t header_block_number, std::uint8_t area,
                       std::string_view qwk_to);

  // Writes the records still gathered into their area index files, area by
  // area, then closes PERSONAL.NDX. No index file is open afterwards.
  void EndIndexFiles();

  // Records written this run into an area's index file (0: no file), and
  // into PERSONAL.NDX.
  std::uint32_t RecordsWritten(std::uint8_t area) const { return records_[area]; }
  std::uint32_t PersonalRecords() const { return personal_records_; }

  // Records gathered per area before they are written out.
  static constexpr std::size_t kAreaPieceRecords = 204;

 private:
  static constexpr std::size_t kAreas = 256;  // every value of the area byte
  static constexpr std::size_t kSlotSize = kAreaPieceRecords * qwk::NdxRecord::kSize;

  void WritePiece(std::uint8_t area);

  std::string target_dir_;
  std::string user_key_;  // UserName trimmed and upper-cased
  platform::OutputFile personal_file_;
  std::vector<std::uint8_t> slots_;            // kAreas slots of kSlotSize bytes
  std::array<std::size_t, kAreas> pending_{};  // records gathered in each slot
  std::bitset<kAreas> written_this_run_;
  std::array<std::uint32_t, kAreas> records_{};
  std::uint32_t personal_records_ = 0;
  bool unwritten_ = false;
};

}  // namespace exporter
