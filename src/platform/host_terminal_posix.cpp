#include <unistd.h>

#include "platform/host_terminal.h"

namespace platform {
namespace {

void WriteAllTo(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteToStandardOutput(std::string_view bytes) {
  WriteAllTo(STDOUT_FILENO, bytes);
}

void WriteToStandardError(std::string_view bytes) {
  WriteAllTo(STDERR_FILENO, bytes);
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

bool PrepareTerminalOutput() {
  return true;
}

std::unique_ptr<Display> MakeConsoleDisplay(bool /*mono*/) {
  return nullptr;
}

}  // namespace platform
