#include "qwk/mbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace qwk {
namespace {

using Bytes = std::array<std::uint8_t, 4>;

TEST(MbfSingleTest, ExactBytes) {
  struct Case {
    std::uint32_t n;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}},
      {1, {0x00, 0x00, 0x00, 0x81}},
      {2, {0x00, 0x00, 0x00, 0x82}},
      {3, {0x00, 0x00, 0x40, 0x82}},
      {5, {0x00, 0x00, 0x20, 0x83}},
      {255, {0x00, 0x00, 0x7F, 0x88}},
      {1000, {0x00, 0x00, 0x7A, 0x8A}},
      {0x00FFFFFF, {0xFF, 0xFF, 0x7F, 0x98}},  // 2^24 - 1: the last exact number
      {0x01000000, {0x00, 0x00, 0x00, 0x99}},  // 2^24
      {0x01000001, {0x00, 0x00, 0x00, 0x99}},  // the low bit is dropped, not rounded
      {0x01000003, {0x01, 0x00, 0x00, 0x99}},  // truncated, not rounded up to ...02
      {0xFFFFFFFF, {0xFF, 0xFF, 0x7F, 0xA0}},
  };
  for (const auto& c : cases) EXPECT_EQ(MbfSingle(c.n), c.bytes) << c.n;
}

// Reads the bytes back the way a packet reader would, in floating point on the
// test side only, and checks every number below 2^24 sampled comes back whole.
TEST(MbfSingleTest, NumbersBelow2To24AreExact) {
  for (std::uint32_t n = 1; n < (1u << 24); n = n * 3 + 1) {
    const Bytes b = MbfSingle(n);
    ASSERT_NE(b[3], 0);
    const double mantissa = 1.0 + ((b[2] & 0x7F) * 65536.0 + b[1] * 256.0 + b[0]) / 8388608.0;
    EXPECT_EQ(std::ldexp(mantissa, b[3] - 129), static_cast<double>(n)) << n;
    EXPECT_EQ(b[2] & 0x80, 0) << n;  // the sign stays positive
  }
}

TEST(MbfSingleTest, ValueReadsBackEveryWrittenNumber) {
  for (std::uint32_t n = 0; n < (1u << 24); n = n * 3 + 1)
    EXPECT_EQ(MbfSingleValue(MbfSingle(n)), n);
  EXPECT_EQ(MbfSingleValue(MbfSingle(0xFFFFFFFF)), 0xFFFFFF00u);  // low bits dropped on writing
}

TEST(MbfSingleTest, ValueRefusesWhatIsNoBlockNumber) {
  const Bytes cases[] = {
      {0x00, 0x00, 0x80, 0x81},  // -1
      {0x00, 0x00, 0x00, 0x80},  // 0.5
      {0x00, 0x00, 0x40, 0x81},  // 1.5
      {0x00, 0x00, 0x00, 0xA1},  // 2^32
      {0xFF, 0xFF, 0x7F, 0xFF},  // far beyond
  };
  for (const Bytes& b : cases) EXPECT_EQ(MbfSingleValue(b), std::nullopt) << int{b[3]};
}

}  // namespace
}  // namespace qwk
