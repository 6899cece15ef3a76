/*
 * Ends the process on a signal by running the shared hooks and then raising the signal again under
 * its default action; a held scope postpones this by blocking the signals.
 */
#include <signal.h>

#include <cstring>

#include "platform/signal_end.h"

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void EndOnSignal(int sig) {
  RunSignalEndHooks(sig);
  // The default action ends the process once this handler returns: the
  // signal is blocked until then.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void InstallSignalEnd() {
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kEndSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kEndSignals) {
    struct sigaction old_action {};
    // The first call only queries: a repeated install finds EndOnSignal here, not SIG_DFL, and
    // skips the signal.
    if (::sigaction(sig, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_DFL)
      ::sigaction(sig, &action, nullptr);
  }
}

SignalEndHeld::SignalEndHeld() {
  // The mask is copied as raw bytes, so a larger sigset_t must stop the build.
  static_assert(sizeof(sigset_t) <= sizeof saved_);
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kEndSignals) sigaddset(&held, sig);
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &held, &old);
  std::memcpy(saved_, &old, sizeof old);
}

// Restoring the saved mask, not unblocking all four, keeps an outer hold in force when holds nest.
SignalEndHeld::~SignalEndHeld() {
  sigset_t old;
  std::memcpy(&old, saved_, sizeof old);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace platform
