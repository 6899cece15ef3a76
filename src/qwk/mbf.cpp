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

std::optional<std::uint32_t> MbfSingleValue(const std::array<std::uint8_t, 4>& bytes) {
  const unsigned exponent = bytes[3];
  if (exponent == 0) return 0;
  if ((bytes[2] & 0x80) != 0 || exponent < 129) return std::nullopt;  // negative, or below 1
  const std::uint64_t mantissa =
      (std::uint64_t{bytes[2]} | 0x80) << 16 | std::uint64_t{bytes[1]} << 8 | bytes[0];
  const unsigned e = exponent - 129;  // position of the leading bit
  if (e > 31) return std::nullopt;
  if (e >= 23) return static_cast<std::uint32_t>(mantissa << (e - 23));
  const unsigned dropped = 23 - e;
  if ((mantissa & ((std::uint64_t{1} << dropped) - 1)) != 0) return std::nullopt;  // a fraction
  return static_cast<std::uint32_t>(mantissa >> dropped);
}

}  // namespace qwk
