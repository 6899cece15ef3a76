#include "support/board_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "board/board_state.h"

namespace testsupport {
namespace {

void OpenOrThrow(platform::TypedFile& file, const std::string& path, std::size_t record_size) {
  file.Assign(path, record_size);
  if (file.Open() != 0) throw std::runtime_error("cannot open " + path);
}

}  // namespace

void OpenTestBoard(const std::string& dir) {
  board::BoardState& b = board::Board();
  CloseTestBoard();
  b.message_base_path = dir;
  b.msg_info_name = dir + "MSGINFO.BBS";
  b.msg_to_idx_name = dir + "MSGTOIDX.BBS";
  OpenOrThrow(b.msg_idx, dir + "MSGIDX.BBS", 3);
  OpenOrThrow(b.msg_hdr, dir + "MSGHDR.BBS", 187);
  OpenOrThrow(b.msg_txt, dir + "MSGTXT.BBS", 256);
}

void CloseTestBoard() {
  board::BoardState& b = board::Board();
  b.msg_idx.Close();
  b.msg_hdr.Close();
  b.msg_txt.Close();
  b.lock_handle.Close();
  b.locking_in_use = false;
  b.message_base_path.clear();
  b.msg_info_name.clear();
  b.msg_to_idx_name.clear();
}

int ScriptedLockDevice::LockRange(platform::TypedFile& file, bool lock, std::uint32_t offset,
                                  std::uint32_t length) {
  calls.push_back({lock, offset, length, file.RecordSize()});
  if (answers_.empty()) return file.LockRange(lock, offset, length);
  const std::size_t i = std::min(calls.size() - 1, answers_.size() - 1);
  return answers_[i];
}

int ScriptedLockDevice::Locks() const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.lock; }));
}

int ScriptedLockDevice::Unlocks() const {
  return static_cast<int>(calls.size()) - Locks();
}

void OutputToStderr() {
  ::dup2(2, 1);
}

}  // namespace testsupport
