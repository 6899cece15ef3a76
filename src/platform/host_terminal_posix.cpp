#include <signal.h>
#include <unistd.h>

#include "platform/host_terminal.h"

namespace platform {
namespace {

std::string_view g_leave_sequence;

// An interrupt or hang-up ends the program as before, but leaves the
// terminal's colours reset and the cursor below the screen.
void LeaveOnSignal(int sig) {
  [[maybe_unused]] auto n =
      ::write(STDOUT_FILENO, g_leave_sequence.data(), g_leave_sequence.size());
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void WriteToStandardOutput(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

bool PrepareTerminalOutput() {
  return true;
}

std::unique_ptr<Display> MakeConsoleDisplay(bool /*mono*/) {
  return nullptr;
}

void LeaveTerminalOnInterrupt(std::string_view leave_sequence) {
  g_leave_sequence = leave_sequence;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old_action;
    if (::sigaction(sig, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_DFL) {
      ::signal(sig, LeaveOnSignal);
    }
  }
}

}  // namespace platform
