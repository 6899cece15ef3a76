// deskmail-fake-program: the tests' stand-in for an archiver or any other
// child program. A test copies it under the name it needs (PKZIP.EXE, say)
// and appends a plan (fake_plan.h); run, it reads the plan from its own file
// and carries it out. Output is binary: a "\n" stays a line feed on Windows
// too, as a host program's output would be on Linux.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_plan.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// The path of this program's own file, as the host knows it.
std::filesystem::path OwnFile() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(n);
  return buffer;
#else
  return "/proc/self/exe";
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::ifstream self(OwnFile(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(self), std::istreambuf_iterator<char>()};
  const std::optional<std::string> plan = fakeprogram::PlanOf(bytes);
  if (!plan) {
    std::fprintf(stderr, "fake program: no plan at the end of this program's file\n");
    return 125;
  }
  return fakeprogram::RunPlan(*plan, std::vector<std::string>(argv + 1, argv + argc));
}
