#include "support/status_window.h"

#include "screen/screen.h"

namespace testsupport {

std::string StatusWindowText() {
  std::string s;
  for (int row = 15; row <= 23; ++row) {
    for (int column = 5; column <= 75; ++column)
      s += static_cast<char>(screen::GetCell(column, row).ch);
    s += '\n';
  }
  return s;
}

}  // namespace testsupport
