// Little-endian fields inside fixed-size record buffers. Board files store
// integers little-endian and texts as short strings: a length byte followed
// by the characters; a field of room N holds at most N - 1 characters.
// Every value is built from single bytes, so the layout never depends on the
// host's byte order or on the compiler's struct packing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace board {

inline std::uint16_t GetWord(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::int16_t GetSignedWord(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(GetWord(b, at));
}
inline std::uint32_t GetLong(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline void PutWord(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLong(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The text of a short string field of the given room. A length byte larger
// than the room allows is read as the room allows (room - 1 characters).
inline std::string GetShortString(std::span<const std::uint8_t> b, std::size_t at,
                                  std::size_t room) {
  std::size_t len = b[at];
  if (len > room - 1) len = room - 1;
  return std::string(reinterpret_cast<const char*>(b.data() + at + 1), len);
}
// Stores a text cut to room - 1 characters; the bytes behind it are left.
inline void PutShortString(std::span<std::uint8_t> b, std::size_t at, std::size_t room,
                           std::string_view s) {
  std::size_t len = s.size() < room - 1 ? s.size() : room - 1;
  b[at] = static_cast<std::uint8_t>(len);
  for (std::size_t i = 0; i < len; ++i) b[at + 1 + i] = static_cast<std::uint8_t>(s[i]);
}

// A record held whole as the bytes of the file, so that one written back
// keeps every byte the program does not change.
template <std::size_t N>
struct RawRecord {
  static constexpr std::size_t kSize = N;
  std::array<std::uint8_t, N> raw{};

  std::span<std::uint8_t> bytes() { return raw; }
  std::span<const std::uint8_t> bytes() const { return raw; }
};

}  // namespace board
