// The message base lock against another process that holds byte 407.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "board/region_lock.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::CountingClock;
using testsupport::TempDir;

class RegionLockProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WriteFileBytes(info, testsupport::Bytes(406, 0));
    session.msg_info_name = info;
  }
  void TearDown() override { platform::SetClock(nullptr); }

  TempDir tmp;
  std::string info = tmp / "MSGINFO.BBS";
  BoardSession session;
};

// Another process holds byte 407 for a short while: the lock waits for real
// and then succeeds.
TEST_F(RegionLockProcessTest, AnotherProcessDelaysTheLock) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::TypedFile held(info, 128);
    const bool locked = held.Open() == 0 && held.LockRange(true, 407, 1) == 0;
    const char answer = locked ? 'L' : 'E';
    [[maybe_unused]] auto n = ::write(ready[1], &answer, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::_exit(0);  // the lock goes with the process
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, 'L');

  CountingClock real_clock(true);
  platform::SetClock(&real_clock);
  session.locking_in_use = true;
  const bool locked = LockMessageBase(session);
  UnlockMessageBase(session);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(locked);
  EXPECT_GE(real_clock.sleeps.size(), 1u);    // it had to wait
  EXPECT_LT(real_clock.sleeps.size(), 150u);  // and got the lock long before giving up
}

}  // namespace
}  // namespace board
