#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/run_error.h"
#include "platform/signal_end.h"

namespace platform {
namespace {

void Say(const char* text) {
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text, std::strlen(text));
}

// In the death test's child: the hooks in their order, then the end by the
// signal itself; a signal held back comes once the hold is over.
[[noreturn]] void EndBySignalWhileHeld(int sig) {
  const struct rlimit no_core {};  // a quit signal leaves no core file behind
  ::setrlimit(RLIMIT_CORE, &no_core);
  SetSignalEndReport([](int) { Say("report\n"); });
  SetSignalEndLeave([](int) { Say("leave\n"); });
  SetExitNotice("notice\n");
  InstallSignalEnd();
  {
    const SignalEndHeld held;
    ::raise(sig);
    Say("held\n");
  }
  Say("not reached\n");
  std::_Exit(0);
}

TEST(SignalEnd, HookThenLeaveThenNoticeThenTheSignalsOwnEnd) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    EXPECT_EXIT(EndBySignalWhileHeld(sig), ::testing::KilledBySignal(sig),
                "^held\nreport\nleave\nnotice\n$")
        << sig;
  }
}

TEST(SignalEnd, SignalIgnoredAtTheStartStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        SetSignalEndReport([](int) { Say("report\n"); });
        InstallSignalEnd();
        ::raise(SIGHUP);
        Say("went on\n");
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(7), "^went on\n$");
}

}  // namespace
}  // namespace platform
