#include "board/region_lock.h"

#include "board/board_open.h"
#include "board/board_state.h"
#include "platform/clock.h"
#include "platform/dos_error.h"

namespace board {
namespace {

class FileLockDevice : public LockDevice {
 public:
  int LockRange(platform::TypedFile& file, bool lock, std::uint32_t offset,
                std::uint32_t length) override {
    return file.LockRange(lock, offset, length);
  }
};

FileLockDevice g_file_lock;
LockDevice* g_device = &g_file_lock;

}  // namespace

void SetLockDevice(LockDevice* device) {
  g_device = device != nullptr ? device : &g_file_lock;
}

int RegionLock(platform::TypedFile& file, bool lock, std::uint32_t offset, std::uint32_t length,
               std::uint16_t retries) {
  int failures = 0;
  for (;;) {
    const int result = g_device->LockRange(file, lock, offset, length);
    if (result == platform::kDosOk) return platform::kDosOk;
    ++failures;
    if (failures > retries) return result;
    platform::CurrentClock().SleepMs(kLockRetryWaitMs);
  }
}

void ProbeLocking(std::string_view msg_info_name) {
  platform::TypedFile handle;
  OpenBoardFileOrEnd(handle, std::string(msg_info_name), kLockHandleRecordSize);
  const int result = RegionLock(handle, true, kLockOffset, kLockLength, kProbeRetries);
  if (result == platform::kDosOk)
    RegionLock(handle, false, kLockOffset, kLockLength, kProbeRetries);
  Board().locking_in_use = result != platform::kDosInvalidFunction;
  handle.Close();
}

bool LockMessageBase() {
  BoardState& b = Board();
  if (!b.locking_in_use) return true;
  OpenBoardFileOrEnd(b.lock_handle, b.msg_info_name, kLockHandleRecordSize);
  if (RegionLock(b.lock_handle, true, kLockOffset, kLockLength, kLockRetries) == platform::kDosOk)
    return true;
  b.lock_handle.Close();
  return false;
}

void UnlockMessageBase() {
  BoardState& b = Board();
  if (!b.locking_in_use || !b.lock_handle.IsOpen()) return;
  RegionLock(b.lock_handle, false, kLockOffset, kLockLength, kLockRetries);
  // Closing the handle frees whatever it still holds.
  b.lock_handle.Close();
}

}  // namespace board
