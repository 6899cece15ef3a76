#include "member_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_calls.h"
#include "temporary_file.h"

namespace archivers {
namespace {

// The free space is looked at before the first piece and then once per this
// many bytes written, not once per piece (or sooner when a piece would not fit
// into what the last look left).
constexpr std::uint64_t kSpaceCheckInterval = std::uint64_t{1} << 20;

// Takes the member's pieces into fd while they keep within the limits.
class LimitedWriter {
 public:
  LimitedWriter(int fd, const WriteLimits& limits) : fd_(fd), limits_(limits) {}

  bool Put(std::string_view bytes) {
    if (bytes.size() > limits_.max_bytes - written_) {
      outcome_ = MemberWrite::kTooLarge;
      return false;
    }
    // The free space is looked at again once per interval, since others
    // write to the file system too, and whenever this piece would not fit.
    if (!checked_ || since_check_ + bytes.size() > kSpaceCheckInterval || bytes.size() > room_) {
      const std::uint64_t free = FreeBytes(fd_);
      room_ = free > limits_.reserve ? free - limits_.reserve : 0;
      checked_ = true;
      since_check_ = 0;
      if (bytes.size() > room_) {
        outcome_ = MemberWrite::kNoRoom;
        return false;
      }
    }
    if (!WriteToTemporary(fd_, bytes)) {
      outcome_ = MemberWrite::kFailed;
      write_errno_ = errno;
      return false;
    }
    written_ += bytes.size();
    since_check_ += bytes.size();
    room_ -= bytes.size();
    return true;
  }

  MemberWrite outcome() const { return outcome_; }
  int write_errno() const { return write_errno_; }

 private:
  int fd_;
  WriteLimits limits_;
  std::uint64_t written_ = 0;
  std::uint64_t since_check_ = 0;
  std::uint64_t room_ = 0;  // bytes that may still be written before the reserve
  bool checked_ = false;
  MemberWrite outcome_ = MemberWrite::kWritten;
  int write_errno_ = 0;
};

void ReportRefused(MemberWrite outcome, const std::string& name, const WriteLimits& limits,
                   int write_errno) {
  switch (outcome) {
    case MemberWrite::kTooLarge:
      std::fprintf(stderr, "PKUNZIP: %s is larger than the limit of %llu bytes\n", name.c_str(),
                   static_cast<unsigned long long>(limits.max_bytes));
      break;
    case MemberWrite::kNoRoom:
      std::fprintf(stderr, "PKUNZIP: no room for %s: less than %llu bytes would stay free\n",
                   name.c_str(), static_cast<unsigned long long>(limits.reserve));
      break;
    default:
      std::fprintf(stderr, "PKUNZIP: cannot write %s: %s\n", name.c_str(),
                   std::strerror(write_errno));
      break;
  }
}

// Fills fd from the source; on failure removes path. kWritten when all went
// and the data passed its check (libzip's CRC with the last piece).
MemberWrite Fill(int fd, const std::string& path, const std::string& name,
                 const WriteLimits& limits, const MemberSource& source) {
  LimitedWriter writer(fd, limits);
  const bool read_ok = source([&](std::string_view bytes) { return writer.Put(bytes); });
  MemberWrite outcome = writer.outcome();
  int write_errno = writer.write_errno();
  if (CloseFile(fd) != 0 && outcome == MemberWrite::kWritten) {
    write_errno = errno;
    outcome = MemberWrite::kFailed;
  }
  if (read_ok && outcome == MemberWrite::kWritten) return MemberWrite::kWritten;
  RemoveFile(path);
  ForgetTemporary();
  if (outcome == MemberWrite::kWritten) return MemberWrite::kDamaged;
  ReportRefused(outcome, name, limits, write_errno);
  return outcome;
}

}  // namespace

MemberWrite WriteMemberFile(const std::string& dir, const std::string& name, bool overwrite,
                            const WriteLimits& limits, const MemberSource& source) {
  const std::string path = dir + "/" + name;
  // Without overwrite an existing entry of any kind, a dangling link
  // included, is kept: looked at first so as not to unpack in vain, and
  // again by the rename, which never replaces.
  if (!overwrite && EntryKindOf(path) != EntryKind::kMissing) return MemberWrite::kKept;
  std::string temp_path;
  const int fd = CreateTemporary(dir, "pkunzip", temp_path);
  if (fd < 0) {
    std::fprintf(stderr, "PKUNZIP: cannot create a file in %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return MemberWrite::kFailed;
  }
  const MemberWrite filled = Fill(fd, temp_path, name, limits, source);
  if (filled != MemberWrite::kWritten) return filled;
  // Both renames take the entry itself: a link of that name is not followed.
  const bool renamed =
      overwrite ? RenameReplacing(temp_path, path) : RenameWithoutReplacing(temp_path, path);
  const int rename_errno = errno;
  if (!renamed) RemoveFile(temp_path);
  ForgetTemporary();
  if (renamed) return MemberWrite::kWritten;
  if (!overwrite && rename_errno == EEXIST) return MemberWrite::kKept;
  std::fprintf(stderr, "PKUNZIP: cannot %s %s: %s\n", overwrite ? "replace" : "create",
               name.c_str(), std::strerror(rename_errno));
  return MemberWrite::kFailed;
}

}  // namespace archivers
