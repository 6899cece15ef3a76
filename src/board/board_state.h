// What the board set-up loads and opens for the whole run: the configuration,
// the user with the last-read record, the area table, the three message base
// files that stay open, and whether region locking is in use.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board/config_records.h"
#include "board/msgbase_records.h"
#include "platform/typed_file.h"

namespace board {

// The 200 area records, slot n holding record n - 1 of MESSAGES.RA.
struct AreaTable {
  std::array<AreaRecord, kAreaCount> slots{};
  AreaRecord& operator[](int area) { return slots[static_cast<std::size_t>(area - 1)]; }
  const AreaRecord& operator[](int area) const { return slots[static_cast<std::size_t>(area - 1)]; }
};

struct BoardState {
  BoardConfig config;            // MessageBasePath ends in a backslash after loading
  std::string message_base_path;  // the same path, as loaded and fixed up
  UserRecord user;                // export only
  std::uint16_t user_record_number = 0;
  UserExtension user_extension;
  LastReadRecord last_read;
  AreaTable areas;
  platform::TypedFile msg_idx;    // records of 3 bytes
  platform::TypedFile msg_hdr;    // records of 187 bytes
  platform::TypedFile msg_txt;    // records of 256 bytes
  std::string msg_to_idx_name;    // bound, opened by the posting
  std::string msg_info_name;      // bound, opened by the posting and the lock
  bool locking_in_use = false;
  // MSGINFO.BBS opened a second time, records of 128: open only from a lock
  // of the message base to its unlock.
  platform::TypedFile lock_handle;
};

// The run's one board.
BoardState& Board();

}  // namespace board
