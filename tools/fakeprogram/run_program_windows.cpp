// The Windows half: CreateProcessW with the standard handles inherited and
// the command line quoted by the Windows rules.
#include <windows.h>

#include "platform/windows_command_line.h"
#include "platform/windows_host.h"
#include "run_program.h"

namespace fakeprogram {

int RunAndWait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::wstring command = platform::WideFromUtf8(platform::WindowsCommandLine(words));
  command.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(platform::WideFromUtf8(program).c_str(), command.data(), nullptr, nullptr,
                        TRUE, 0, nullptr, nullptr, &si, &pi)) {
    return -1;
  }
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  const BOOL got = ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return got ? static_cast<int>(code) : -1;
}

}  // namespace fakeprogram
