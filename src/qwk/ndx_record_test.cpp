#include "qwk/ndx_record.h"

#include <gtest/gtest.h>

namespace qwk {
namespace {

TEST(NdxRecordTest, EncodesTheBlockNumberAndTheArea) {
  const NdxRecord r{2, 3};
  // 2 has its highest bit at position 1, so the exponent byte is 129 + 1 = 0x82.
  const std::array<std::uint8_t, 5> expected{0x00, 0x00, 0x00, 0x82, 0x03};
  EXPECT_EQ(r.Encode(), expected);
}

}  // namespace
}  // namespace qwk
