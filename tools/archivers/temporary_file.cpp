// What the temporary files of both hosts share (temporary_file_names.h), and
// the writes into them with the test hook.
#include "temporary_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host_calls.h"
#include "platform/write_fault.h"
#include "temporary_file_names.h"

namespace archivers {
namespace {

constexpr std::size_t kMaxPath = 4096;
char interrupt_paths[2][kMaxPath];
std::atomic<int> interrupt_slot{-1};  // -1: none
static_assert(std::atomic<int>::is_always_lock_free);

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

// ".PROGRAM-", the start of every temporary's name.
std::string Prefix(std::string_view program) {
  std::string prefix = ".";
  prefix += program;
  prefix += '-';
  return prefix;
}

}  // namespace

std::string TemporaryName(std::string_view program, long long pid, int count) {
  // Appended piece by piece: GCC 12 takes a chain of + for an overlapping
  // copy (a false -Wrestrict) in the Windows build.
  std::string name = Prefix(program);
  name += std::to_string(pid);
  name += '-';
  name += std::to_string(count);
  name += ".tmp";
  return name;
}

long long PidOfTemporary(std::string_view name, std::string_view program) {
  const std::string prefix = Prefix(program);
  if (!name.starts_with(prefix)) return 0;
  long long pid = 0;
  long long count = 0;
  std::string_view rest = TakeNumber(name.substr(prefix.size()), pid);
  if (!rest.starts_with('-')) return 0;
  rest = TakeNumber(rest.substr(1), count);
  return rest == ".tmp" ? pid : 0;
}

void SetInterruptPath(const std::string& path) {
  const int slot = interrupt_slot.load() == 0 ? 1 : 0;
  if (path.size() >= sizeof interrupt_paths[slot]) return;
  std::memcpy(interrupt_paths[slot], path.c_str(), path.size() + 1);
  interrupt_slot.store(slot);
}

const char* TakeInterruptPath() {
  const int slot = interrupt_slot.exchange(-1);
  return slot >= 0 ? interrupt_paths[slot] : nullptr;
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
    const long long n = WriteSome(fd, now.data(), now.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    now.remove_prefix(static_cast<std::size_t>(n));
  }
  if (stops) platform::StopForWriteFault(fault);
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparators);
  if (slash == std::string::npos) return ".";
  // The root keeps its separator: "/", or "C:\" on Windows.
  const bool root = slash == 0 || (slash == 2 && path[1] == ':');
  return path.substr(0, root ? slash + 1 : slash);
}

}  // namespace archivers
