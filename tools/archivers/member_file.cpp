#include "member_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace archivers {
namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFileMode = 0666;  // less the umask, as for any new file

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Creates a temporary file in dir that no other entry can stand for.
int CreateTemporary(const std::string& dir, std::string& temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path =
        dir + "/.pkunzip-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = ::open(temp_path.c_str(), kCreateFlags, kFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Fills fd from the source; on failure removes path. kWritten when all went.
MemberWrite Fill(int fd, const std::string& path, const std::string& name,
                 const MemberSource& source) {
  bool write_failed = false;
  const bool read_ok = source([&](std::string_view bytes) {
    write_failed = !WriteAll(fd, bytes);
    return !write_failed;
  });
  int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!closed && !write_failed) write_errno = errno;
  if (read_ok && !write_failed && closed) return MemberWrite::kWritten;
  ::unlink(path.c_str());
  if (!read_ok && !write_failed) return MemberWrite::kDamaged;
  std::fprintf(stderr, "PKUNZIP: cannot write %s: %s\n", name.c_str(), std::strerror(write_errno));
  return MemberWrite::kFailed;
}

}  // namespace

MemberWrite WriteMemberFile(const std::string& dir, const std::string& name, bool overwrite,
                            const MemberSource& source) {
  const std::string path = dir + "/" + name;
  if (!overwrite) {
    // O_EXCL refuses any existing entry, a dangling link included.
    const int fd = ::open(path.c_str(), kCreateFlags, kFileMode);
    if (fd < 0 && errno == EEXIST) return MemberWrite::kKept;
    if (fd < 0) {
      std::fprintf(stderr, "PKUNZIP: cannot create %s: %s\n", name.c_str(), std::strerror(errno));
      return MemberWrite::kFailed;
    }
    return Fill(fd, path, name, source);
  }
  std::string temp_path;
  const int fd = CreateTemporary(dir, temp_path);
  if (fd < 0) {
    std::fprintf(stderr, "PKUNZIP: cannot create a file in %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return MemberWrite::kFailed;
  }
  const MemberWrite filled = Fill(fd, temp_path, name, source);
  if (filled != MemberWrite::kWritten) return filled;
  // rename() replaces the entry itself: a link of that name is not followed.
  if (::rename(temp_path.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "PKUNZIP: cannot replace %s: %s\n", name.c_str(), std::strerror(errno));
    ::unlink(temp_path.c_str());
    return MemberWrite::kFailed;
  }
  return MemberWrite::kWritten;
}

}  // namespace archivers
