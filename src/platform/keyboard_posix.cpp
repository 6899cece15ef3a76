#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/keyboard.h"

namespace platform {
namespace {

class HostKeyboard_ : public Keyboard {
 public:
  int ReadKey() override {
    unsigned char c = 0;
    if (::isatty(STDIN_FILENO)) {
      struct termios old_mode;
      if (::tcgetattr(STDIN_FILENO, &old_mode) == 0) {
        struct termios raw = old_mode;
        // Raw: one byte, no echo; Ctrl-C is a key like any other, so the
        // terminal is never left in raw mode by an interrupt.
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        ssize_t n;
        do {
          n = ::read(STDIN_FILENO, &c, 1);
        } while (n < 0 && errno == EINTR);
        // The rest of a key's sequence (an arrow key sends several bytes)
        // is not left behind for the shell.
        ::tcflush(STDIN_FILENO, TCIFLUSH);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old_mode);
        return n == 1 ? c : -1;
      }
    }
    ssize_t n;
    do {
      n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
  }
};

}  // namespace

Keyboard& HostKeyboard() {
  static HostKeyboard_ keyboard;
  return keyboard;
}

}  // namespace platform
