#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/child_process.h"
#include "platform/dos_error.h"

extern char** environ;

namespace platform {
namespace {

// How long to wait for output before looking whether the child has ended.
constexpr int kPollMs = 50;
// Once the child has ended, at most this much more is read: what it left in
// the pipe, not what a grandchild keeps writing.
constexpr std::size_t kDrainLimit = 1024 * 1024;

int StartError(int err) {
  switch (err) {
    case ENOEXEC:
      return kDosInvalidFormat;
    case ENOMEM:
    case E2BIG:
      return kDosNotEnoughMemory;
    default:
      return DosErrorFromErrno(err);
  }
}

// While the child runs, the interrupt and quit keys end the child only; and
// the child is reaped here even when the program was started with SIGCHLD
// ignored. The old handlers come back when the child has gone.
class ChildSignals {
 public:
  ChildSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
    ::sigaction(SIGCHLD, &deflt, &old_chld_);
  }
  ~ChildSignals() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
    ::sigaction(SIGCHLD, &old_chld_, nullptr);
  }
  ChildSignals(const ChildSignals&) = delete;
  ChildSignals& operator=(const ChildSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
  struct sigaction old_chld_ {};
};

// The spawn's file actions and attributes: the child's working directory,
// output and error onto the pipe, every signal at its default and none
// blocked in the child.
class SpawnSetup {
 public:
  SpawnSetup(int write_end, const std::string& work_dir) {
    ::posix_spawn_file_actions_init(&actions_);
    if (!work_dir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions_, work_dir.c_str());
    ::posix_spawn_file_actions_adddup2(&actions_, write_end, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions_, write_end, STDERR_FILENO);
    ::posix_spawnattr_init(&attr_);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attr_, &all);
    ::posix_spawnattr_setsigmask(&attr_, &none);
    ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// Hands a piece of output on with the host's line ends made DOS ones: a host
// program ends a line with a line feed alone, which a terminal shows as a
// carriage return and a line feed, as a DOS program's text output was.
void Deliver(const char* bytes, std::size_t length, const ChildOutput& on_output) {
  if (!on_output) return;
  std::string piece;
  piece.reserve(length + length / 8);
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == '\n') piece += '\r';
    piece += bytes[i];
  }
  on_output(piece);
}

// One read from the pipe, handed on to the caller: false at the pipe's end
// (every writer gone) or on a failure; true when there may be more.
bool ReadOnce(int fd, const ChildOutput& on_output) {
  char buf[4096];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) {
    Deliver(buf, static_cast<std::size_t>(n), on_output);
    return true;
  }
  return n < 0 && errno == EINTR;
}

// What is left in the pipe once the child has ended, without waiting for
// writers that are still alive.
void Drain(int fd, const ChildOutput& on_output) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  char buf[4096];
  std::size_t total = 0;
  while (total < kDrainLimit) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // empty for now (EAGAIN), at its end, or failed
    total += static_cast<std::size_t>(n);
    Deliver(buf, static_cast<std::size_t>(n), on_output);
  }
}

ChildOutcome OutcomeOf(int status) {
  ChildOutcome outcome;
  if (WIFSIGNALED(status)) {
    outcome.kind = ChildOutcome::Kind::kSignalled;
    outcome.signal = WTERMSIG(status);
  } else {
    outcome.kind = ChildOutcome::Kind::kExited;
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  }
  return outcome;
}

}  // namespace

ChildOutcome RunChild(const std::string& host_path, const std::vector<std::string>& args,
                      const std::string& work_dir, const ChildOutput& on_output) {
  ChildOutcome outcome;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome.start_error = StartError(errno);
    return outcome;
  }
  const int read_end = fds[0];
  const int write_end = fds[1];

  std::vector<char*> argv;
  if (args.empty()) argv.push_back(const_cast<char*>(host_path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  ChildSignals signals;
  pid_t pid = -1;
  int spawn_error;
  {
    SpawnSetup setup(write_end, work_dir);
    spawn_error =
        ::posix_spawn(&pid, host_path.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  }
  ::close(write_end);
  if (spawn_error != 0) {
    ::close(read_end);
    // A child that could not run its program may still have to be reaped.
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    outcome.start_error = StartError(spawn_error);
    return outcome;
  }

  bool pipe_open = true;
  int status = 0;
  for (;;) {
    if (pipe_open) {
      pollfd p{read_end, POLLIN, 0};
      const int ready = ::poll(&p, 1, kPollMs);
      if (ready > 0) {
        pipe_open = ReadOnce(read_end, on_output);
      } else if (ready < 0 && errno != EINTR) {
        pipe_open = false;
      }
    }
    // With the pipe at its end, nothing more can come: wait for the child.
    const pid_t done = ::waitpid(pid, &status, pipe_open ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      // The child is gone without a status to tell: a failed run.
      status = 0xFF00;
      break;
    }
  }
  if (pipe_open) Drain(read_end, on_output);
  ::close(read_end);
  return OutcomeOf(status);
}

}  // namespace platform
