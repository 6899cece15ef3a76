// The Windows half of the keyboard: one key from the console's input (no
// echo, no line editing, Ctrl-C a key like any other), or one byte of
// standard input when it is no console.
#include <windows.h>

#include <string>

#include "platform/charset.h"
#include "platform/keyboard.h"
#include "platform/windows_host.h"

namespace platform {
namespace {

// The key's byte in code page 437: its character when it has one there.
int KeyByte(wchar_t ch) {
  if (ch < 0x80) return ch;
  const std::string cp437 = HostTextToCp437(Utf8FromWide(std::wstring(1, ch)));
  return cp437.size() == 1 ? static_cast<unsigned char>(cp437[0]) : '?';
}

class ConsoleKeyboard : public Keyboard {
 public:
  int ReadKey() override {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD old_mode = 0;
    if (input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &old_mode)) {
      ::SetConsoleMode(input, 0);
      int key = -1;
      INPUT_RECORD record;
      DWORD n = 0;
      while (::ReadConsoleInputW(input, &record, 1, &n) && n == 1) {
        // A key with a character: shift and the like alone are no key.
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            record.Event.KeyEvent.uChar.UnicodeChar != 0) {
          key = KeyByte(record.Event.KeyEvent.uChar.UnicodeChar);
          break;
        }
      }
      // The rest of the key (its release) is not left behind for the shell.
      ::FlushConsoleInputBuffer(input);
      ::SetConsoleMode(input, old_mode);
      return key;
    }
    unsigned char c = 0;
    DWORD n = 0;
    if (!::ReadFile(input, &c, 1, &n, nullptr) || n != 1) return -1;
    return c;
  }
};

}  // namespace

Keyboard& HostKeyboard() {
  static ConsoleKeyboard keyboard;
  return keyboard;
}

}  // namespace platform
