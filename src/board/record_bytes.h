// Fields inside fixed-size record buffers. Board files store integers
// little-endian: the lowest byte first, at the lowest offset. Every value is
// built from single bytes with shifts, so the layout never depends on the
// host's byte order or on the compiler's struct packing. Texts are short
// strings: a length byte followed by the characters; a field of room N holds
// at most N - 1 characters.
//
// A record names each of its fields once, as a constant that says where the
// field lies and how wide it is:
//   static constexpr WordField kTextStart{8};  // 8
// and both its getter and its setter go through Get and Put with that
// constant, so the two can never disagree on the offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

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

// --- Field descriptors -------------------------------------------------------

// An integer of T's width; a signed one is stored as its two's complement.
template <class T>
struct IntField {
  static constexpr std::size_t kWidth = sizeof(T);
  std::size_t offset;
};
using ByteField = IntField<std::uint8_t>;
using WordField = IntField<std::uint16_t>;
using SignedWordField = IntField<std::int16_t>;
using LongField = IntField<std::uint32_t>;

// A short string: the length byte and room - 1 characters.
struct TextField {
  std::size_t offset;
  std::size_t room;
};

// Equal fields one after another, addressed by the number of the thing each
// one is for (an area, a flag byte): element `first` lies at offset.
template <class Field>
struct FieldRow {
  std::size_t offset;
  std::size_t count;
  int first = 0;

  constexpr Field At(int n) const {
    return Field{offset + static_cast<std::size_t>(n - first) * Field::kWidth};
  }
};
using ByteRow = FieldRow<ByteField>;
using WordRow = FieldRow<WordField>;

// Where a field ends: one past its last byte, so a record can check at
// compile time that its farthest field fits in it.
template <class T>
constexpr std::size_t FieldEnd(IntField<T> f) {
  return f.offset + IntField<T>::kWidth;
}
constexpr std::size_t FieldEnd(TextField f) {
  return f.offset + f.room;
}
template <class Field>
constexpr std::size_t FieldEnd(FieldRow<Field> row) {
  return row.offset + row.count * Field::kWidth;
}

template <class T>
T Get(std::span<const std::uint8_t> b, IntField<T> f) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  if constexpr (sizeof(T) == 1) {
    return static_cast<T>(b[f.offset]);
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(GetWord(b, f.offset));
  } else {
    return static_cast<T>(GetLong(b, f.offset));
  }
}
template <class T>
void Put(std::span<std::uint8_t> b, IntField<T> f, std::type_identity_t<T> v) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  if constexpr (sizeof(T) == 1) {
    b[f.offset] = static_cast<std::uint8_t>(v);
  } else if constexpr (sizeof(T) == 2) {
    PutWord(b, f.offset, static_cast<std::uint16_t>(v));
  } else {
    PutLong(b, f.offset, static_cast<std::uint32_t>(v));
  }
}

inline std::string Get(std::span<const std::uint8_t> b, TextField f) {
  return GetShortString(b, f.offset, f.room);
}
inline void Put(std::span<std::uint8_t> b, TextField f, std::string_view s) {
  PutShortString(b, f.offset, f.room, s);
}

// Every byte of the field set to 0: an empty text with nothing behind it.
inline void Clear(std::span<std::uint8_t> b, TextField f) {
  for (std::size_t i = 0; i < f.room; ++i) b[f.offset + i] = 0;
}

// A record held whole as the bytes of the file, so that one written back
// keeps every byte the program does not change.
template <std::size_t N>
struct RawRecord {
  static constexpr std::size_t kSize = N;
  // Whether the file must be read by whole records only, never ahead: true
  // for a file with a lock byte beyond its records.
  static constexpr bool kReadRecordsOnly = false;
  std::array<std::uint8_t, N> raw{};

  std::span<std::uint8_t> bytes() { return raw; }
  std::span<const std::uint8_t> bytes() const { return raw; }
};

}  // namespace board
