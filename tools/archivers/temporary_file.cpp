#include "temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/write_fault.h"

namespace archivers {
namespace {

constexpr int kCreateFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFileMode = 0666;  // less the umask, as for any new file
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// The path an interruption removes. A signal may come on any thread at any
// moment, so a new path is written into the slot not in use and only then
// made the current one by one atomic store; -1: none.
char interrupt_paths[2][PATH_MAX];
std::atomic<int> interrupt_slot{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void SetInterruptPath(const std::string& path) {
  const int slot = interrupt_slot.load() == 0 ? 1 : 0;
  if (path.size() >= sizeof interrupt_paths[slot]) return;
  std::memcpy(interrupt_paths[slot], path.c_str(), path.size() + 1);
  interrupt_slot.store(slot);
}

// Async-signal-safe: unlink, then the default action (the handler was
// installed with SA_RESETHAND) ends the process as the signal would have.
void RemoveOnInterrupt(int sig) {
  const int slot = interrupt_slot.exchange(-1);
  if (slot >= 0) ::unlink(interrupt_paths[slot]);
  ::raise(sig);
}

// ".PROGRAM-", built by appending: GCC 12 warns falsely (restrict) on
// "." + std::string at -O3.
std::string NamePrefix(std::string_view program) {
  std::string prefix(1, '.');
  prefix.append(program);
  prefix += '-';
  return prefix;
}

std::string TemporaryName(std::string_view program, long long pid, int count) {
  std::string name = NamePrefix(program);
  name += std::to_string(pid);
  name += '-';
  name += std::to_string(count);
  name += ".tmp";
  return name;
}

// Reads the decimal digits at the start of text into value; what follows.
std::string_view TakeNumber(std::string_view text, long long& value) {
  std::size_t used = 0;
  value = 0;
  while (used < text.size() && used < 10 && text[used] >= '0' && text[used] <= '9') {
    value = value * 10 + (text[used] - '0');
    ++used;
  }
  return used == 0 ? std::string_view("!") : text.substr(used);
}

// The process id in a name of program's temporary naming; 0 for any other.
long long PidOfTemporary(std::string_view name, std::string_view program) {
  const std::string prefix = NamePrefix(program);
  if (!name.starts_with(prefix)) return 0;
  long long pid = 0;
  long long count = 0;
  std::string_view rest = TakeNumber(name.substr(prefix.size()), pid);
  if (!rest.starts_with('-')) return 0;
  rest = TakeNumber(rest.substr(1), count);
  return rest == ".tmp" ? pid : 0;
}

// Whether a process of that id runs on this host (one of another user
// counts: kill answers EPERM).
bool ProcessAlive(long long pid) {
  if (pid <= 0 || pid > INT_MAX) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

void PrepareTemporaryFiles() {
  platform::ReadWriteFaultsFrom("DESKMAIL_FAULT_ARCHIVER_WRITE");
  struct sigaction action {};
  action.sa_handler = RemoveOnInterrupt;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  ::sigemptyset(&action.sa_mask);
  for (int sig : kInterruptions) {
    // An interruption the caller ignores stays ignored.
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

int CreateTemporary(const std::string& dir, std::string_view program, std::string& path) {
  for (int count = 0; count < 100; ++count) {
    path = dir + "/" + TemporaryName(program, ::getpid(), count);
    // Named before it exists: an interruption right after the open must
    // find it. O_EXCL means the name is this run's own once the open works.
    const int fd = ::open(path.c_str(), kCreateFlags, kFileMode);
    if (fd >= 0) {
      SetInterruptPath(path);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void ForgetTemporary() {
  interrupt_slot.store(-1);
}

bool WriteToTemporary(int fd, std::string_view bytes) {
  const platform::WriteFault fault = platform::NextWriteFault();
  if (fault == platform::WriteFault::kFull) {
    errno = ENOSPC;
    return false;
  }
  const bool stops = platform::StopsTheRun(fault);
  std::string_view now = stops ? bytes.substr(0, bytes.size() / 2) : bytes;
  while (!now.empty()) {
    const ssize_t n = ::write(fd, now.data(), now.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    now.remove_prefix(static_cast<std::size_t>(n));
  }
  if (stops) platform::StopForWriteFault(fault);
  return true;
}

bool RenameWithoutReplacing(const std::string& temp_path, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp_path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on any existing entry
  // just the same; the temporary's own name is then removed.
  if (::link(temp_path.c_str(), path.c_str()) != 0) return false;
  ::unlink(temp_path.c_str());
  return true;
}

bool SyncFile(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

void RemoveStaleTemporaries(const std::string& dir, std::string_view program) {
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR* d = ::fdopendir(dir_fd);
  if (d == nullptr) {
    ::close(dir_fd);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    const long long pid = PidOfTemporary(e->d_name, program);
    if (pid == 0 || ProcessAlive(pid)) continue;
    struct stat st;
    if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    if (::unlinkat(dir_fd, e->d_name, 0) == 0)
      std::printf("  Removed %s, left by an interrupted run\n", e->d_name);
  }
  ::closedir(d);
}

}  // namespace archivers
