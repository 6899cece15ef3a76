// The 5-byte record of a QWK index file (an area's NNN.NDX and
// PERSONAL.NDX): the header block number of a message in MESSAGES.DAT as a
// Microsoft Binary Format single, then its conference. Nothing here fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qwk {

struct NdxRecord {
  static constexpr std::size_t kSize = 5;
  std::uint32_t NdxBlockNumber = 0;  // 0, 4 bytes: header block number, as MBF single
  std::uint8_t NdxConference = 0;    // 4, 1 byte: area number

  std::array<std::uint8_t, kSize> Encode() const;
};

}  // namespace qwk
