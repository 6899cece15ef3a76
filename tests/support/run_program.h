// Runs a built program the way a sysop would: arguments, extra environment,
// a working directory, no standard input; gives back its exit code and what
// it wrote to standard output.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramResult {
  int exit_code = -1;  // -1 when ended by a signal
  std::string output;  // standard output and error
};

struct ProgramRun {
  std::string program;  // path of the executable
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;  // set on top of the test's environment
  std::vector<std::string> unset_env;
  std::string cwd;         // empty: the test's own
  std::string stdin_text;  // fed on standard input
};

ProgramResult Run(const ProgramRun& run);

// Whether the tests run on a POSIX host, whose shell and tools (sh, zip,
// dd) some test-side programs are scripts of; Windows has neither.
#ifdef _WIN32
inline constexpr bool kPosixHost = false;
#else
inline constexpr bool kPosixHost = true;
#endif

// The run made to start at the local time CLOCK ("YYYY-MM-DD HH:MM:SS"),
// its clock running on from there: under libfaketime on POSIX, which fakes
// the host's own clock calls, and through the program's DESKMAIL_CLOCK on
// Windows, where libfaketime cannot reach.
ProgramRun AtTime(const std::string& clock, ProgramRun run);

// build/bin/NAME of the build under test (NAME.exe on Windows when NAME has
// no extension).
std::string BinPath(const std::string& name);

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets an environment variable of the test process (nullopt: unsets it), as
// the program and the programs it starts see it.
void SetTestEnv(const std::string& name, const std::optional<std::string>& value);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace testsupport
