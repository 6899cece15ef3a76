/*
 * Checks both forms with one-digit and two-digit fields.
 */
#include "qwk/packet_date.h"

#include <gtest/gtest.h>

namespace qwk {
namespace {

TEST(PacketDateTest, TwoDigitFields) {
  // Every field after the year needs a filling zero; the last one, 5, appears in neither text.
  const platform::LocalDateTime t{2005, 1, 2, 3, 4, 5};
  EXPECT_EQ(PacketDate(t), "01-02-05");
  EXPECT_EQ(PacketTime(t), "03:04");
  EXPECT_EQ(PacketDate({1999, 12, 31, 23, 59, 0}), "12-31-99");
  EXPECT_EQ(PacketTime({1999, 12, 31, 23, 59, 0}), "23:59");
}

}  // namespace
}  // namespace qwk
