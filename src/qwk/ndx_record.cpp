/*
 * Packs an index record into its file bytes: four for the block number, then one for the area.
 */
#include "qwk/ndx_record.h"

#include "qwk/mbf.h"

namespace qwk {

std::array<std::uint8_t, NdxRecord::kSize> NdxRecord::Encode() const {
  const std::array<std::uint8_t, 4> number = MbfSingle(NdxBlockNumber);
  return {number[0], number[1], number[2], number[3], NdxConference};
}

}  // namespace qwk
