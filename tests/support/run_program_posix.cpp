// The POSIX half of the program runs: fork and exec, mkdtemp.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "support/run_program.h"

namespace testsupport {

ProgramResult Run(const ProgramRun& run) {
  int out_pipe[2];
  int in_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(in_pipe) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(out_pipe[1], 2);
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    for (const auto& name : run.unset_env) ::unsetenv(name.c_str());
    for (const auto& [name, value] : run.env) ::setenv(name.c_str(), value.c_str(), 1);
    if (!run.cwd.empty() && ::chdir(run.cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(run.program.c_str()));
    for (const auto& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(run.program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (!run.stdin_text.empty()) {
    [[maybe_unused]] auto n = ::write(in_pipe[1], run.stdin_text.data(), run.stdin_text.size());
  }
  ::close(in_pipe[1]);
  ProgramResult result;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out_pipe[0], buf, sizeof buf)) > 0)
    result.output.append(buf, static_cast<std::size_t>(n));
  ::close(out_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProgramRun AtTime(const std::string& clock, ProgramRun run) {
  run.args.insert(run.args.begin(), {clock, run.program});
  run.program = "/usr/bin/faketime";
  // libfaketime comes in by LD_PRELOAD, ahead of a sanitizer's runtime; the
  // sanitizer must allow it.
  run.env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
  return run;
}

std::string BinPath(const std::string& name) {
#ifdef DESKMAIL_BIN_DIR
  return std::string(DESKMAIL_BIN_DIR) + "/" + name;
#else
  return name;
#endif
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "deskmail-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

void SetTestEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace testsupport
