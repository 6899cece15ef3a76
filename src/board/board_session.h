// What a run works on in the board: the configuration, the area table, the
// three message base files that stay open, the names of the files a posting
// opens, the state of the message base lock and the posting journal as last
// read (board_session); and, for an
// export, the user's own records (user_session). The run's entry owns one of
// each and hands them to the export or the import; a test or a second user in
// one run builds its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/config_records.h"
#include "board/lock_device.h"
#include "board/msgbase_records.h"
#include "board/posting_journal.h"
#include "platform/typed_file.h"

namespace board {

// The 200 area records, slot n holding record n - 1 of MESSAGES.RA.
struct AreaTable {
  std::array<AreaRecord, kAreaCount> slots{};
  AreaRecord& operator[](int area) { return slots[static_cast<std::size_t>(area - 1)]; }
  const AreaRecord& operator[](int area) const { return slots[static_cast<std::size_t>(area - 1)]; }
};

struct BoardSession {
  std::string ra_directory;       // RA, ending in "\": CONFIG.RA and MESSAGES.RA
  std::string ra_value;           // RA as the environment holds it
  BoardConfig config;             // MessageBasePath ends in a backslash after loading
  std::string message_base_path;  // the same path, as loaded and fixed up
  AreaTable areas;
  platform::TypedFile msg_idx;  // MsgIndexEntry records
  platform::TypedFile msg_hdr;  // MsgHeader records
  platform::TypedFile msg_txt;  // MsgTextRecord records
  std::string msg_to_idx_name;  // bound, opened by the posting
  std::string msg_info_name;    // bound, opened by the posting and the lock
  bool locking_in_use = false;
  // MSGINFO.BBS opened a second time, records of 128: open only from a lock
  // of the message base to its unlock.
  platform::TypedFile lock_handle;
  LockDevice* lock_device = &FileLockDevice();  // not owned
  // The posting journal, open only under the lock; what it read stays
  // between holds, so that each hold reads only what changed.
  PostingJournal journal;
};

// Binds the message base's names under base (MessageBasePath) and opens
// MSGIDX.BBS and MSGHDR.BBS, then MSGTXT.BBS. Returns the name of the first
// of the two that could not be opened ("MSGIDX.BBS", "MSGHDR.BBS"), or an
// empty text when all are open; MSGTXT.BBS that cannot be opened ends the
// run as a run-time error.
std::string_view OpenMessageBase(BoardSession& board, const std::string& base);
// Closes the three files that stay open for the run, and the lock handle.
void CloseMessageBase(BoardSession& board);

// The user an export is for, as the board set-up found him.
struct UserSession {
  UserRecord user;
  std::uint16_t user_record_number = 0;  // also his record in LASTREAD.BBS
  UserExtension user_extension;
  LastReadRecord last_read;  // moved on in memory by the export
};

}  // namespace board
