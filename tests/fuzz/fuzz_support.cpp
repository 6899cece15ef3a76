/*
 * Surrounds the program with a process that behaves the same for each input. SetUpProcess comes
 * first and once; it diverts the program's ends, clock, output and search path, and already uses
 * MakeSandbox for an empty directory. The sandboxes share one list, which an exit handler works
 * through. A target takes a DirectorySnapshot of its sane board once and restores it before each
 * input; both steps go through ReadBytes and WriteBytes.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "archiver/find_program.h"
#include "platform/clock.h"
#include "platform/run_error.h"
#include "screen/screen.h"

namespace fuzzing {
namespace {

// The time stands still, so the same input gives the same stamps on each run.
class StillClock : public platform::Clock {
 public:
  platform::LocalDateTime Now() override { return {1993, 1, 2, 12, 34, 0}; }
  void SleepMs(std::uint32_t) override {}
};

std::vector<std::string>& Sandboxes() {
  static std::vector<std::string> sandboxes;
  return sandboxes;
}

void RemoveSandboxes() {
  // With an error code a failed removal is passed over; an exception leaving an exit handler would
  // end the process abnormally.
  std::error_code ignored;
  for (const std::string& dir : Sandboxes()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

void SetUpProcess() {
  platform::SetRunTimeErrorHook([](int code, std::string_view) { throw RunEnded{code}; });
  platform::SetExitHook([] { throw RunEnded{-1}; });
  // Static because the program keeps using the clock through this pointer after the function
  // returns.
  static StillClock clock;
  platform::SetClock(&clock);
  ::setenv("DESKMAIL_NOPAUSE", "1", 1);
  ::unsetenv("DESKMAIL_SCREEN_LOG");
  const std::string nowhere = MakeSandbox("path");
  ::setenv("PATH", nowhere.c_str(), 1);
  archiver::SetOwnDirectoryForTesting(nowhere);
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) ::dup2(null, STDOUT_FILENO);
}

void FreshScreen() {
  screen::Install({});
  screen::StartScreen();
  screen::OpenRunWindows();
}

std::string MakeSandbox(const std::string& what) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/deskmail-fuzz-" + what + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  // The call to Sandboxes builds the list before the handler is registered. Exit work runs in
  // reverse order, so the handler still finds the list alive.
  if (Sandboxes().empty()) std::atexit(RemoveSandboxes);
  Sandboxes().push_back(pattern);
  return pattern + "/";
}

void DirectorySnapshot::Take(const std::string& dir) {
  dir_ = dir;
  files_.clear();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      const std::string name = entry.path().filename().string();
      files_[name] = ReadBytes(dir + name);
    }
  }
}

void DirectorySnapshot::Restore() const {
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    // Removes what an input added; files that it changed or deleted are put right by the rewrite
    // below.
    if (files_.count(entry.path().filename().string()) == 0) std::filesystem::remove_all(entry);
  }
  for (const auto& [name, bytes] : files_) WriteBytes(dir_ + name, bytes.data(), bytes.size());
}

testsupport::Bytes ReadBytes(const std::string& path) {
  testsupport::Bytes bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat st;
  if (::fstat(fd, &st) == 0) bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts the buffer to what was really read, if the file shrank or a read failed.
  bytes.resize(got);
  ::close(fd);
  return bytes;
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + path);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void EmptyDirectory(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    std::filesystem::remove_all(entry);
}

bool WholeRecords(const std::string& path, std::size_t record_size) {
  struct stat st;
  // An empty file passes as zero records, a missing one fails; record_size must not be 0.
  return ::stat(path.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) % record_size == 0;
}

}  // namespace fuzzing
