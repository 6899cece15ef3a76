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

#include "platform/typed_file.h"

namespace board {

inline constexpr std::uint32_t kLockOffset = 407;
inline constexpr std::uint32_t kLockLength = 1;
inline constexpr std::uint16_t kLockRetries = 150;
inline constexpr std::uint16_t kProbeRetries = 10;
inline constexpr std::uint32_t kLockRetryWaitMs = 100;
inline constexpr std::size_t kLockHandleRecordSize = 128;

// Where a lock attempt goes. The default asks the file itself; tests
// install a fake to answer as a file system without locks would.
class LockDevice {
 public:
  virtual ~LockDevice() = default;
  // One attempt at locking or unlocking the range.
  virtual int LockRange(platform::TypedFile& file, bool lock, std::uint32_t offset,
                        std::uint32_t length) = 0;
};
// Installs a device (nullptr puts the file's own lock back). Not owned.
void SetLockDevice(LockDevice* device);

// Tries once, then up to `retries` more times 100 ms apart; no wait after
// the last attempt.
int RegionLock(platform::TypedFile& file, bool lock, std::uint32_t offset, std::uint32_t length,
               std::uint16_t retries);

// Finds out once whether locking works, on the file named (MSGINFO.BBS),
// and sets Board().locking_in_use: false only when the lock call answers 1
// (no lock support). A byte held by another program through all attempts
// still proves that locking works, so the base is then written under lock.
void ProbeLocking(std::string_view msg_info_name);

// Opens the lock handle on Board().msg_info_name and locks (150 retries).
// True when the lock is held, or when locking is not in use; false when
// another program held the byte through all attempts: the handle is closed
// again and the caller must not write the base.
bool LockMessageBase();
// Unlocks (150 retries) and closes the lock handle. Nothing when locking is
// not in use or no lock is held.
void UnlockMessageBase();

}  // namespace board
