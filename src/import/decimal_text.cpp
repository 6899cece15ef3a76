/*
 * Builds the number digit by digit from the left, giving up at the first unfit character.
 */
#include "import/decimal_text.h"

namespace importer {

std::optional<std::int64_t> ParseDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // A sign with no digits ends here too.
  if (s.empty()) return std::nullopt;
  constexpr std::int64_t kLimit = 0x100000000LL;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested at each digit, so the next multiplication cannot overflow, however long the text.
    if (value >= kLimit) return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace importer
