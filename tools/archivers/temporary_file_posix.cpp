// The temporary files on POSIX: created with O_EXCL and no link followed,
// removed by the handler of SIGINT, SIGTERM and SIGHUP, renamed without
// replacing by renameat2 (or a hard link), stale ones found by kill(pid, 0).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/write_fault.h"
#include "temporary_file.h"
#include "temporary_file_names.h"

namespace archivers {
namespace {

constexpr int kCreateFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFileMode = 0666;  // less the umask, as for any new file
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: unlink, then the default action (the handler was
// installed with SA_RESETHAND) ends the process as the signal would have.
void RemoveOnInterrupt(int sig) {
  if (const char* path = TakeInterruptPath()) ::unlink(path);
  ::raise(sig);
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
