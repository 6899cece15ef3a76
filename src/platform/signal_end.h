// The end of the process on an interrupt, hang-up, termination or quit
// signal: the process ends as the host's default does, after two hooks that
// may each be set once: the run's last word on what happened (the run
// report), then the display's (the terminal left sane); then the exit notice
// (run_error.h), so that it stands below the screen. Both run inside the
// signal handler, so they must make only async-signal-safe calls: no
// allocation, no locks, no buffered standard output.
//
// A signal that was ignored when the handlers were installed stays ignored
// (a run started under nohup is not ended by a hang-up). While the handler
// runs, the other end signals wait, so the hooks never run twice or nested.
#pragma once

namespace platform {

using SignalEndHook = void (*)(int signal);

void SetSignalEndReport(SignalEndHook hook);
void SetSignalEndLeave(SignalEndHook hook);

// Runs the two hooks, each at most once, then writes the exit notice: what
// the hosts' handlers do before the process ends.
void RunSignalEndHooks(int signal);

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT where they are
// at their default; calling it again changes nothing.
void InstallSignalEnd();

// Holds the end signals back while it lives (the run report being written
// in an ordinary moment): one that comes meanwhile ends the process as soon
// as it goes, so the document is never cut off half written.
class SignalEndHeld {
 public:
  SignalEndHeld();
  ~SignalEndHeld();
  SignalEndHeld(const SignalEndHeld&) = delete;
  SignalEndHeld& operator=(const SignalEndHeld&) = delete;

 private:
  unsigned long long saved_[16];  // the old signal mask (a sigset_t)
};

}  // namespace platform
