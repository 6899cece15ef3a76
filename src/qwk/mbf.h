// Microsoft Binary Format single-precision numbers, the form in which a QWK
// index record carries a message's block number.
//
// Byte order, in file order: three mantissa bytes, least significant first,
// then the exponent byte. The top bit of the third byte is the sign (always
// clear here) and stands in for the mantissa's always-set leading bit. The
// exponent byte is 129 + the position of the highest set bit, and 0 for the
// number 0. The value is built with integer shifts only and never passes
// through a float, so a block number below 2^24 is exact and a larger one
// loses its low bits by truncation, never by rounding.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace qwk {

std::array<std::uint8_t, 4> MbfSingle(std::uint32_t n);

// The whole number an MBF single in file order holds, read back with integer
// shifts as MbfSingle writes it; nullopt for a negative number, one with a
// fraction, or one of 2^32 or more, none of which is a block number.
std::optional<std::uint32_t> MbfSingleValue(const std::array<std::uint8_t, 4>& bytes);

}  // namespace qwk
