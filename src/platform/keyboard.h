// One key at a time: from the terminal in raw mode when standard input is
// one, else a byte of standard input. End of input counts as a key, so a run
// without input never hangs.
#pragma once

namespace platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The key's byte, or -1 at end of input.
  virtual int ReadKey() = 0;
};

Keyboard& HostKeyboard();

}  // namespace platform
