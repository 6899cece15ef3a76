#include "qwk/mbf.h"

#include <bit>

namespace qwk {

std::array<std::uint8_t, 4> MbfSingle(std::uint32_t n) {
  if (n == 0) return {0, 0, 0, 0};
  const unsigned e = static_cast<unsigned>(std::bit_width(n)) - 1;  // highest set bit
  // Normalise so that the leading bit sits at bit 23; bits shifted out of a
  // number of more than 24 bits are dropped.
  const std::uint32_t m = e <= 23 ? n << (23 - e) : n >> (e - 23);
  return {static_cast<std::uint8_t>(m & 0xFF), static_cast<std::uint8_t>((m >> 8) & 0xFF),
          static_cast<std::uint8_t>((m >> 16) & 0x7F), static_cast<std::uint8_t>(129 + e)};
}

}  // namespace qwk
