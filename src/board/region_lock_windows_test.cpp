// The message base lock against another Windows process that holds byte 407
// with LockFileEx: the lock waits for it and gets the byte once it is let
// go, or gives up after all its retries while it is held.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "board/region_lock.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::CountingClock;
using testsupport::TempDir;

std::wstring Wide(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}

// The holder program, running until its input is closed (ms 0) or for ms.
class Holder {
 public:
  Holder(const std::string& file, unsigned ms) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_write = nullptr;
    HANDLE in_read = nullptr;
    ::CreatePipe(&out_read_, &out_write, &inherit, 0);
    ::CreatePipe(&in_read, &in_write_, &inherit, 0);
    ::SetHandleInformation(out_read_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(in_write_, HANDLE_FLAG_INHERIT, 0);
    const std::string program = testsupport::BinPath("deskmail_lock_holder.exe");
    std::wstring command =
        L"\"" + Wide(program) + L"\" \"" + Wide(file) + L"\" " + std::to_wstring(ms);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_read;
    si.hStdOutput = out_write;
    si.hStdError = out_write;
    started_ = ::CreateProcessW(Wide(program).c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &si, &pi_) != 0;
    ::CloseHandle(out_write);
    ::CloseHandle(in_read);
  }
  ~Holder() {
    LetGo();
    if (started_) {
      ::CloseHandle(pi_.hProcess);
      ::CloseHandle(pi_.hThread);
    }
    ::CloseHandle(out_read_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // What the holder said: 'L' once it holds the byte.
  char Answer() {
    char c = 0;
    DWORD n = 0;
    if (!started_ || !::ReadFile(out_read_, &c, 1, &n, nullptr) || n != 1) return 0;
    return c;
  }
  // Ends its input, so it ends and its lock goes; waits for that.
  void LetGo() {
    if (in_write_ != nullptr) ::CloseHandle(in_write_);
    in_write_ = nullptr;
    if (started_) ::WaitForSingleObject(pi_.hProcess, INFINITE);
  }

 private:
  HANDLE out_read_ = nullptr;
  HANDLE in_write_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

class RegionLockProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WriteFileBytes(info, testsupport::Bytes(406, 0));
    session.msg_info_name = info;
    session.locking_in_use = true;
  }
  void TearDown() override { platform::SetClock(nullptr); }

  TempDir tmp;
  std::string info = tmp / "MSGINFO.BBS";
  BoardSession session;
};

// Held through all 150 retries: the lock gives up, its handle closed, and
// takes the byte once the holder has gone.
TEST_F(RegionLockProcessTest, AnotherProcessHoldingThroughoutMakesTheLockGiveUp) {
  Holder holder(info, 0);
  ASSERT_EQ(holder.Answer(), 'L');
  CountingClock clock;  // the 100 ms waits counted, not slept
  platform::SetClock(&clock);
  EXPECT_FALSE(LockMessageBase(session));
  EXPECT_FALSE(session.lock_handle.IsOpen());
  EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>(kLockRetries, kLockRetryWaitMs));
  holder.LetGo();
  EXPECT_TRUE(LockMessageBase(session));
  UnlockMessageBase(session);
}

// Held for a short while: the lock waits for real and then succeeds.
TEST_F(RegionLockProcessTest, AnotherProcessDelaysTheLock) {
  Holder holder(info, 300);
  ASSERT_EQ(holder.Answer(), 'L');
  CountingClock real_clock(true);
  platform::SetClock(&real_clock);
  const bool locked = LockMessageBase(session);
  UnlockMessageBase(session);
  EXPECT_TRUE(locked);
  EXPECT_GE(real_clock.sleeps.size(), 1u);    // it had to wait
  EXPECT_LT(real_clock.sleeps.size(), 150u);  // and got the lock long before giving up
}

}  // namespace
}  // namespace board
