// Where an attempt at the message base lock goes. The board session holds
// one; the default asks the file itself, and tests hand in a fake that
// answers as a busy base or a file system without locks would.
#pragma once

#include <cstdint>

#include "platform/typed_file.h"

namespace board {

class LockDevice {
 public:
  virtual ~LockDevice() = default;
  // One attempt at locking or unlocking the range: 0, 33 when another open
  // file holds it, 1 when the file system cannot lock.
  virtual int LockRange(platform::TypedFile& file, bool lock, std::uint32_t offset,
                        std::uint32_t length) = 0;
};

// The device that asks the file itself. It keeps no state, so one serves
// every session.
LockDevice& FileLockDevice();

}  // namespace board
