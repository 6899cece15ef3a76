// The message base lock: a region lock on byte 407 of MSGINFO.BBS, the one
// agreement between the programs that write the base. The byte lies beyond
// the 406-byte record, so the lock never hinders reading or writing it.
//
// Lock results are 0 for success, else the DOS code of the last failed
// attempt (33 while another program holds the byte, 1 on a file system
// without lock support). Retry waits are real 100 ms waits of the clock.
// A failed open of MSGINFO.BBS for the lock ends the run as a run-time error.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/board_session.h"
#include "board/lock_device.h"
#include "platform/typed_file.h"

namespace board {

inline constexpr std::uint32_t kLockOffset = 407;
inline constexpr std::uint32_t kLockLength = 1;
inline constexpr std::uint16_t kLockRetries = 150;
inline constexpr std::uint16_t kProbeRetries = 10;
inline constexpr std::uint32_t kLockRetryWaitMs = 100;
inline constexpr std::size_t kLockHandleRecordSize = 128;

// Tries once, then up to `retries` more times 100 ms apart; no wait after
// the last attempt.
int RegionLock(LockDevice& device, platform::TypedFile& file, bool lock, std::uint32_t offset,
               std::uint32_t length, std::uint16_t retries);

// Finds out once whether locking works, on the board's MSGINFO.BBS, and
// sets its locking_in_use: false only when the lock call answers 1
// (no lock support). A byte held by another program through all attempts
// still proves that locking works, so the base is then written under lock.
void ProbeLocking(BoardSession& board);

// Opens the board's lock handle on its msg_info_name and locks (150
// retries).
// Once it is held (or locking is not in use), an unfinished posting is
// rolled back or completed from the posting journal before anything else
// (posting_journal.h); a damaged journal is reported by a bell line.
// True when the lock is held, or when locking is not in use; false when
// another program held the byte through all attempts: the handle is closed
// again and the caller must not write the base.
bool LockMessageBase(BoardSession& board);
// Unlocks (150 retries) and closes the lock handle. Nothing when locking is
// not in use or no lock is held.
void UnlockMessageBase(BoardSession& board);

}  // namespace board
