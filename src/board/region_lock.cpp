/*
 * Keeps programs that write the message base out of each other's way and repairs an unfinished
 * posting before new writes begin. ProbeLocking settles locking_in_use, and LockMessageBase and
 * UnlockMessageBase act on it, so it must be set before they are called. RegionLock does the
 * retrying for all three, through the session's lock device. The open lock_handle in the session
 * stands for a held lock between locking and unlocking.
 */
#include "board/region_lock.h"

#include "board/board_open.h"
#include "board/posting_journal.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "screen/screen.h"

namespace board {
namespace {

class FileLock : public LockDevice {
 public:
  int LockRange(platform::TypedFile& file, bool lock, std::uint32_t offset,
                std::uint32_t length) override {
    return file.LockRange(lock, offset, length);
  }
};

}  // namespace

LockDevice& FileLockDevice() {
  // One instance can serve every caller because the device keeps no state of its own.
  static FileLock device;
  return device;
}

int RegionLock(LockDevice& device, platform::TypedFile& file, bool lock, std::uint32_t offset,
               std::uint32_t length, std::uint16_t retries) {
  int failures = 0;
  for (;;) {
    const int result = device.LockRange(file, lock, offset, length);
    if (result == platform::kDosOk) return platform::kDosOk;
    ++failures;
    // Checked before the wait, so giving up costs no extra delay: with 10 retries the eleventh
    // failure returns at once. The counter is an int so that it can exceed even 65535 retries.
    if (failures > retries) return result;
    platform::CurrentClock().SleepMs(kLockRetryWaitMs);
  }
}

void ProbeLocking(BoardSession& board) {
  platform::TypedFile handle;
  OpenBoardFileOrEnd(handle, board.msg_info_name, kLockHandleRecordSize);
  LockDevice& device = *board.lock_device;
  const int result = RegionLock(device, handle, true, kLockOffset, kLockLength, kProbeRetries);
  // Only a lock that was obtained is released; after a failed probe there is nothing to unlock.
  if (result == platform::kDosOk)
    RegionLock(device, handle, false, kLockOffset, kLockLength, kProbeRetries);
  board.locking_in_use = result != platform::kDosInvalidFunction;
  handle.Close();
}

namespace {

// Before anything else under the lock, an unfinished posting of whoever held
// it last is undone or completed. A damaged journal is started afresh there,
// and so reported once.
void RecoverUnderLock(BoardSession& board) {
  if (RecoverUnfinishedPosting(board)) return;
  screen::ConsoleWriteLine(std::string("\aPosting journal ") + kJournalName +
                           " damaged: started afresh");
}

}  // namespace

bool LockMessageBase(BoardSession& board) {
  if (!board.locking_in_use) {
    // Recovery is needed without locking too, since a posting can be left unfinished either way.
    RecoverUnderLock(board);
    return true;
  }
  // The handle lives in the session because the lock must outlast this call.
  OpenBoardFileOrEnd(board.lock_handle, board.msg_info_name, kLockHandleRecordSize);
  if (RegionLock(*board.lock_device, board.lock_handle, true, kLockOffset, kLockLength,
                 kLockRetries) == platform::kDosOk) {
    // Recovery must wait for the lock: earlier, it could undo a posting that another program is
    // still making.
    RecoverUnderLock(board);
    return true;
  }
  // The closed handle also tells UnlockMessageBase that there is nothing to release.
  board.lock_handle.Close();
  return false;
}

void UnlockMessageBase(BoardSession& board) {
  if (!board.locking_in_use || !board.lock_handle.IsOpen()) return;
  RegionLock(*board.lock_device, board.lock_handle, false, kLockOffset, kLockLength, kLockRetries);
  // Closing the handle frees whatever it still holds.
  board.lock_handle.Close();
}

}  // namespace board
