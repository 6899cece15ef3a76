#include <signal.h>

#include <atomic>
#include <cstring>

#include "platform/run_error.h"
#include "platform/signal_end.h"

namespace platform {
namespace {

// One per process on purpose, as the signals themselves are.
std::atomic<SignalEndHook> g_report{nullptr};
std::atomic<SignalEndHook> g_leave{nullptr};

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void EndOnSignal(int sig) {
  if (const SignalEndHook report = g_report.load()) report(sig);
  if (const SignalEndHook leave = g_leave.load()) leave(sig);
  WriteExitNotice();
  // The default action ends the process once this handler returns: the
  // signal is blocked until then.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void SetSignalEndReport(SignalEndHook hook) {
  g_report.store(hook);
}
void SetSignalEndLeave(SignalEndHook hook) {
  g_leave.store(hook);
}

void InstallSignalEnd() {
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kEndSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kEndSignals) {
    struct sigaction old_action {};
    if (::sigaction(sig, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_DFL)
      ::sigaction(sig, &action, nullptr);
  }
}

SignalEndHeld::SignalEndHeld() {
  static_assert(sizeof(sigset_t) <= sizeof saved_);
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kEndSignals) sigaddset(&held, sig);
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &held, &old);
  std::memcpy(saved_, &old, sizeof old);
}

SignalEndHeld::~SignalEndHeld() {
  sigset_t old;
  std::memcpy(&old, saved_, sizeof old);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace platform
