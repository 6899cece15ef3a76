// The POSIX half of the environment: getenv, argv, /proc/self/exe.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/host_arguments.h"

namespace platform {

std::optional<std::string> GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (v == nullptr) return std::nullopt;
  return HostTextToCp437(v);
}

std::vector<std::string> HostArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(HostTextToCp437(argv[i]));
  return args;
}

char PathListSeparator() {
  return ':';
}

std::string ProgramDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace platform
