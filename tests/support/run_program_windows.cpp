// The Windows half of the program runs: CreateProcessW with the environment
// block made here, standard input and output through pipes.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/windows_command_line.h"
#include "support/run_program.h"

namespace testsupport {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// This process's environment with the run's changes, as CreateProcessW takes
// it: NAME=VALUE strings, each ended by a zero, and one zero more.
std::wstring EnvironmentBlock(const ProgramRun& run) {
  std::vector<std::wstring> entries;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) entries.emplace_back(p);
  ::FreeEnvironmentStringsW(block);
  auto drop = [&entries](const std::string& name) {
    const std::wstring prefix = Wide(name) + L"=";
    std::erase_if(entries, [&prefix](const std::wstring& e) {
      return e.size() >= prefix.size() &&
             ::_wcsnicmp(e.c_str(), prefix.c_str(), prefix.size()) == 0;
    });
  };
  for (const std::string& name : run.unset_env) drop(name);
  for (const auto& [name, value] : run.env) {
    drop(name);
    entries.push_back(Wide(name) + L"=" + Wide(value));
  }
  std::wstring out;
  for (const std::wstring& e : entries) {
    out += e;
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

}  // namespace

ProgramResult Run(const ProgramRun& run) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, in_read = nullptr, in_write = nullptr;
  if (!::CreatePipe(&out_read, &out_write, &inherit, 0) ||
      !::CreatePipe(&in_read, &in_write, &inherit, 0)) {
    throw std::runtime_error("pipe");
  }
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  std::vector<std::string> words{run.program};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::wstring command = Wide(platform::WindowsCommandLine(words));
  command.push_back(L'\0');
  std::wstring env = EnvironmentBlock(run);
  const std::wstring cwd = Wide(run.cwd);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = out_write;
  PROCESS_INFORMATION pi{};
  const BOOL started = ::CreateProcessW(Wide(run.program).c_str(), command.data(), nullptr, nullptr,
                                        TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                                        run.cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
  ::CloseHandle(out_write);
  ::CloseHandle(in_read);
  ProgramResult result;
  if (!started) {
    ::CloseHandle(out_read);
    ::CloseHandle(in_write);
    result.exit_code = 127;
    return result;
  }
  // Input is fed from a thread of its own, so a program that writes much
  // before it reads never blocks the run.
  std::thread feeder([in_write, &run] {
    DWORD n = 0;
    if (!run.stdin_text.empty()) {
      ::WriteFile(in_write, run.stdin_text.data(), static_cast<DWORD>(run.stdin_text.size()), &n,
                  nullptr);
    }
    ::CloseHandle(in_write);
  });
  char buf[4096];
  DWORD n = 0;
  while (::ReadFile(out_read, buf, sizeof buf, &n, nullptr) && n > 0) result.output.append(buf, n);
  feeder.join();
  ::CloseHandle(out_read);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  result.exit_code = static_cast<int>(code);
  return result;
}

ProgramRun AtTime(const std::string& clock, ProgramRun run) {
  run.env.emplace_back("DESKMAIL_CLOCK", clock);
  return run;
}

// The programs of the build stand beside the test program.
std::string BinPath(const std::string& name) {
  wchar_t buf[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
  const std::filesystem::path self(std::wstring(buf, n));
  const bool has_extension = name.find('.') != std::string::npos;
  return (self.parent_path() / (has_extension ? name : name + ".exe")).string();
}

TempDir::TempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        base / ("deskmail-test-" + std::to_string(random() % 1000000000u));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

void SetTestEnv(const std::string& name, const std::optional<std::string>& value) {
  // Both the system's environment (what children and GetEnvironmentVariable
  // see) and the C run-time's copy (getenv).
  ::SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace testsupport
