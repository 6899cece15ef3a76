#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/signal_end.h"

namespace platform {
namespace {

std::atomic<bool> g_installed{false};
// Held while the report is written in an ordinary moment: the control
// handler, which runs on a thread of its own, waits for it.
CRITICAL_SECTION g_hold;
std::atomic<bool> g_hold_ready{false};

void EnsureHold() {
  bool expected = false;
  if (g_hold_ready.compare_exchange_strong(expected, true)) ::InitializeCriticalSection(&g_hold);
}

// Ctrl-C, Ctrl-Break, the console closed, logoff or shutdown: the run's last
// word, the console left sane, the notice, and then the default end.
BOOL WINAPI EndOnControl(DWORD event) {
  const int sig = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
  EnsureHold();
  ::EnterCriticalSection(&g_hold);
  RunSignalEndHooks(sig);
  ::LeaveCriticalSection(&g_hold);
  return FALSE;  // the next handler, finally the default: the process ends
}

}  // namespace

void InstallSignalEnd() {
  EnsureHold();
  if (!g_installed.exchange(true)) ::SetConsoleCtrlHandler(EndOnControl, TRUE);
}

SignalEndHeld::SignalEndHeld() : saved_{} {
  EnsureHold();
  ::EnterCriticalSection(&g_hold);
}

SignalEndHeld::~SignalEndHeld() {
  ::LeaveCriticalSection(&g_hold);
}

}  // namespace platform
