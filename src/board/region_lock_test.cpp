/*
 * Checks the retry count, the probe and the lock's life from taking to release, mostly without
 * real waiting. A scripted device answers the lock calls and records them, while a counting clock
 * records the waits, so tests can compare exact numbers of both. The session ties them together: a
 * test puts its device into lock_device before calling the functions that use it.
 */
#include "board/region_lock.h"

#include <gtest/gtest.h>

#include "boardwriter/board_writer.h"
#include "platform/dos_error.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::CountingClock;
using testsupport::ScriptedLockDevice;
using testsupport::TempDir;

class RegionLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is just the 406-byte record, so the locked byte at offset 407 lies past its end.
    // Locking must work there without the file growing.
    testsupport::WriteFileBytes(info, testsupport::Bytes(406, 0));
    session.msg_info_name = info;
    platform::SetClock(&clock);
  }
  // The clock is a member of the fixture, so it must be unset before the fixture is destroyed.
  void TearDown() override { platform::SetClock(nullptr); }

  TempDir tmp;
  std::string info = tmp / "MSGINFO.BBS";
  CountingClock clock;
  BoardSession session;
};

// A script of answers with the expected outcome. The last answer repeats: {33} with 150 retries
// yields 151 failed attempts, and {33, 0} succeeds on the second.
struct RetryCase {
  std::vector<int> answers;
  std::uint16_t retries;
  int result;
  std::size_t attempts;
};

TEST_F(RegionLockTest, RetriesAreCountedAndWaited) {
  const RetryCase cases[] = {
      {{33}, 150, 33, 151}, {{33, 0}, 150, 0, 2}, {{0}, 150, 0, 1},
      {{1}, 10, 1, 11},     {{33}, 0, 33, 1},
  };
  for (const RetryCase& c : cases) {
    ScriptedLockDevice device(c.answers);
    session.lock_device = &device;
    // The clock is shared by all cases, so the waits of the previous one must go first.
    clock.sleeps.clear();
    platform::TypedFile file(info, 128);
    ASSERT_EQ(file.Open(), 0);
    EXPECT_EQ(RegionLock(device, file, true, kLockOffset, kLockLength, c.retries), c.result);
    EXPECT_EQ(device.calls.size(), c.attempts);
    // A wait between two attempts, none after the last.
    EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>(c.attempts - 1, 100));
  }
}

// `locks` counts attempts, not successes: {33, 33, 0} takes three of them and then needs one
// unlock.
struct ProbeCase {
  std::vector<int> answers;
  bool locking_in_use;
  int locks;
  int unlocks;
};

TEST_F(RegionLockTest, ProbeDecidesWhetherLockingIsInUse) {
  const ProbeCase cases[] = {
      {{1}, false, 11, 0},  // no lock support: about one second of retries
      {{0}, true, 1, 1},    // locked and unlocked at once
      {{33}, true, 11, 0},  // held by another program throughout: locking works
      {{33, 33, 0}, true, 3, 1},
  };
  for (const ProbeCase& c : cases) {
    ScriptedLockDevice device(c.answers);
    session.lock_device = &device;
    // Starts from the opposite value, so the probe has to set the flag itself in both directions.
    session.locking_in_use = !c.locking_in_use;
    ProbeLocking(session);
    EXPECT_EQ(session.locking_in_use, c.locking_in_use);
    EXPECT_EQ(device.Locks(), c.locks);
    EXPECT_EQ(device.Unlocks(), c.unlocks);
    for (const ScriptedLockDevice::Call& call : device.calls) {
      EXPECT_EQ(call.offset, 407u);
      EXPECT_EQ(call.length, 1u);
      EXPECT_EQ(call.record_size, 128u);
    }
  }
}

TEST_F(RegionLockTest, ProbeOnTheRealFileLocksAndUnlocks) {
  ProbeLocking(session);
  EXPECT_TRUE(session.locking_in_use);
  // No wait means the very first attempt succeeded.
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(RegionLockTest, ProbeWithoutMsgInfoIsARunTimeError) {
  session.msg_info_name = tmp / "NONE.BBS";
  // The comma expression redirects the output first and then probes, both in the child process
  // that is expected to exit.
  EXPECT_EXIT((testsupport::OutputToStderr(), ProbeLocking(session)), ::testing::ExitedWithCode(2),
              "^Runtime error 2 .*NONE.BBS");
}

TEST_F(RegionLockTest, NothingHappensWhenLockingIsNotInUse) {
  ScriptedLockDevice device;
  session.lock_device = &device;
  session.locking_in_use = false;
  // Opening a missing file would end the run, so getting past the calls below shows that the name
  // was not used.
  session.msg_info_name = tmp / "NONE.BBS";  // never opened
  EXPECT_TRUE(LockMessageBase(session));
  EXPECT_FALSE(session.lock_handle.IsOpen());
  UnlockMessageBase(session);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(RegionLockTest, LockHoldsTheByteAgainstOtherHandles) {
  // Without a script the device passes calls on to the real file, which is why the second handle
  // below meets a real lock.
  ScriptedLockDevice device;
  session.lock_device = &device;
  session.locking_in_use = true;
  ASSERT_TRUE(LockMessageBase(session));
  EXPECT_TRUE(session.lock_handle.IsOpen());
  platform::TypedFile other(info, 406);
  ASSERT_EQ(other.Open(), 0);
  // This call goes straight to the file, not through the device, so it does not add to the counts
  // at the end.
  EXPECT_EQ(other.LockRange(true, 407, 1), platform::kDosLockViolation);
  UnlockMessageBase(session);
  EXPECT_FALSE(session.lock_handle.IsOpen());
  EXPECT_EQ(other.LockRange(true, 407, 1), 0);
  EXPECT_EQ(device.Locks(), 1);
  EXPECT_EQ(device.Unlocks(), 1);
}

TEST_F(RegionLockTest, ALockThatCannotBeHadClosesTheHandle) {
  ScriptedLockDevice device({33});
  session.lock_device = &device;
  session.locking_in_use = true;
  EXPECT_FALSE(LockMessageBase(session));
  EXPECT_FALSE(session.lock_handle.IsOpen());
  // One first attempt plus 150 retries, with a wait between each two: 151 calls and 150 waits.
  EXPECT_EQ(device.calls.size(), 151u);
  EXPECT_EQ(clock.sleeps.size(), 150u);
  UnlockMessageBase(session);  // nothing held: no call
  EXPECT_EQ(device.calls.size(), 151u);
}

}  // namespace
}  // namespace board
