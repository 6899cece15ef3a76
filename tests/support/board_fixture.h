// A board session on a board that the board writer put into a directory, as
// the board set-up would leave it: the three message base files open,
// MSGINFO.BBS and MSGTOIDX.BBS bound by name, locking off.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "board/board_session.h"
#include "board/lock_device.h"
#include "boardwriter/board_writer.h"
#include "platform/clock.h"
#include "support/run_program.h"

namespace testsupport {

// Opens the message base in dir, a host path ending in "/", as the board
// set-up does, and binds the board's RA directory to it too. Throws when a
// file cannot be opened.
void OpenTestBoard(board::BoardSession& session, const std::string& dir);
// Loads CONFIG.RA as written and the area table of MESSAGES.RA into the
// session, as the set-up does for an import.
void LoadTestBoardRecords(board::BoardSession& session, const std::string& dir);

// A fresh temporary directory for a board; dir ends in "/".
struct BoardDir {
  TempDir tmp;
  std::string dir = tmp.path() + "/";
};

// A test on a board written into a fresh directory, with a session opened
// on it by WriteAndOpen.
class BoardTest : public ::testing::Test {
 protected:
  void WriteAndOpen(const BoardSpec& spec) {
    WriteBoard(spec, dir);
    OpenTestBoard(session, dir);
  }
  Bytes File(const std::string& name) const { return ReadFileBytes(dir + name); }

  TempDir tmp;
  std::string dir = tmp.path() + "/";
  board::BoardSession session;
};

// For a death test of the run-time error end: that line goes to standard
// output, the death test reads standard error, so send both the same way.
void OutputToStderr();

// A clock that counts the waits asked of it; it waits for real only when
// told to (for a lock held by another process).
class CountingClock : public platform::Clock {
 public:
  explicit CountingClock(bool real_sleeps = false) : real_sleeps_(real_sleeps) {}
  platform::LocalDateTime Now() override { return {1993, 1, 2, 12, 34, 0}; }
  void SleepMs(std::uint32_t ms) override {
    sleeps.push_back(ms);
    if (real_sleeps_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::vector<std::uint32_t> sleeps;

 private:
  bool real_sleeps_;
};

// A lock device that answers from a script (the last answer repeats; an
// empty script asks the file itself) and records every call.
class ScriptedLockDevice : public board::LockDevice {
 public:
  explicit ScriptedLockDevice(std::vector<int> answers = {}) : answers_(std::move(answers)) {}
  int LockRange(platform::TypedFile& file, bool lock, std::uint32_t offset,
                std::uint32_t length) override;
  int Locks() const;
  int Unlocks() const;

  struct Call {
    bool lock;
    std::uint32_t offset, length;
    std::size_t record_size;  // of the handle the call went to
  };
  std::vector<Call> calls;

 private:
  std::vector<int> answers_;
};

}  // namespace testsupport
