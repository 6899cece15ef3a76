// The hooks of the end signals, shared by the hosts' halves (which install
// the handler that runs them).
#include "platform/signal_end.h"

#include <atomic>

#include "platform/run_error.h"

namespace platform {
namespace {

// One per process on purpose, as the signals themselves are. Atomic
// pointers are lock-free, so the handler may take them.
std::atomic<SignalEndHook> g_report{nullptr};
std::atomic<SignalEndHook> g_leave{nullptr};

}  // namespace

void SetSignalEndReport(SignalEndHook hook) {
  g_report.store(hook);
}
void SetSignalEndLeave(SignalEndHook hook) {
  g_leave.store(hook);
}

void RunSignalEndHooks(int signal) {
  if (const SignalEndHook report = g_report.exchange(nullptr)) report(signal);
  if (const SignalEndHook leave = g_leave.exchange(nullptr)) leave(signal);
  WriteExitNotice();
}

}  // namespace platform
