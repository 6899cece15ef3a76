#include "support/board_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "board/area_files.h"

namespace testsupport {

void OpenTestBoard(board::BoardSession& session, const std::string& dir) {
  board::CloseMessageBase(session);
  session.ra_directory = dir;
  session.locking_in_use = false;
  const std::string_view missing = board::OpenMessageBase(session, dir);
  if (!missing.empty()) throw std::runtime_error("cannot open " + dir + std::string(missing));
}

void LoadTestBoardRecords(board::BoardSession& session, const std::string& dir) {
  const Bytes config = ReadFileBytes(dir + "CONFIG.RA");
  if (config.size() != session.config.raw.size()) throw std::runtime_error("bad CONFIG.RA");
  std::copy(config.begin(), config.end(), session.config.raw.begin());
  if (board::LoadAreaTable(dir, session.areas) != 0) throw std::runtime_error("no MESSAGES.RA");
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
