// The Windows half of the environment: wide environment values and the wide
// command line (the narrow ones are in the ANSI code page and lose every
// character it lacks), the program's directory from its module path.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdlib>

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/host_arguments.h"
#include "platform/windows_host.h"

namespace platform {

std::optional<std::string> GetEnv(std::string_view name) {
  const wchar_t* v = ::_wgetenv(WideFromUtf8(name).c_str());
  if (v == nullptr) return std::nullopt;
  return HostTextToCp437(Utf8FromWide(v));
}

std::vector<std::string> HostArguments(int /*argc*/, const char* const* /*argv*/) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(HostTextToCp437(Utf8FromWide(wide[i])));
  ::LocalFree(wide);
  return args;
}

char PathListSeparator() {
  return ';';
}

std::string ProgramDirectory() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return ".";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  const std::size_t sep = buf.find_last_of(L"\\/");
  if (sep == std::wstring::npos) return ".";
  // The root keeps its separator: C:\ and not C:.
  return Utf8FromWide(buf.substr(0, sep == 2 && buf[1] == L':' ? 3 : sep));
}

}  // namespace platform
