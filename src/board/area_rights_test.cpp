/*
 * Runs one table of areas against a single user and compares both the read and the write refusal
 * of each. A case sets just the fields its rule needs; the others keep the AreaSpec defaults,
 * which the open area case expects to bar nothing.
 */
#include "board/area_rights.h"

#include <gtest/gtest.h>

#include "support/export_records.h"

namespace board {
namespace {

using Flags = std::array<std::uint8_t, 4>;
using testsupport::AreaSpec;

TEST(AreaRightsTest, FirstRuleThatBarsTheUser) {
  struct Case {
    const char* name;
    AreaSpec area;
    AreaRefusal read, write;
  };
  // The user holds a and last_byte but not b. last_byte lies in the fourth flag byte, so a loop
  // that stopped early would miss it. Write security 40000 would be -25536 as a signed 16-bit
  // number and would then pass level 100.
  const Flags a{0x01, 0, 0, 0}, b{0x02, 0, 0, 0}, last_byte{0, 0, 0, 0x40};
  // clang-format off
  const Case cases[] = {
      {"open area", {}, AreaRefusal::kNone, AreaRefusal::kNone},
      {"levels equal", {.read_security = 100, .write_security = 100},
       AreaRefusal::kNone, AreaRefusal::kNone},
      {"read level", {.read_security = 101}, AreaRefusal::kReadSecurity,
       AreaRefusal::kReadSecurity},
      {"read level before flags", {.read_security = 101, .read_flags = b},
       AreaRefusal::kReadSecurity, AreaRefusal::kReadSecurity},
      {"read flag held", {.read_flags = a}, AreaRefusal::kNone, AreaRefusal::kNone},
      {"read flag missing", {.read_flags = b}, AreaRefusal::kReadFlags, AreaRefusal::kReadFlags},
      {"read-not flag held", {.read_not_flags = a}, AreaRefusal::kReadNotFlags,
       AreaRefusal::kReadNotFlags},
      {"read-not flag of byte 4 held", {.read_not_flags = last_byte}, AreaRefusal::kReadNotFlags,
       AreaRefusal::kReadNotFlags},
      {"read-not flag not held", {.read_not_flags = b}, AreaRefusal::kNone, AreaRefusal::kNone},
      {"read only", {.privacy = 3}, AreaRefusal::kNone, AreaRefusal::kReadOnly},
      {"private only takes replies", {.privacy = 1}, AreaRefusal::kNone, AreaRefusal::kNone},
      {"write level", {.write_security = 101}, AreaRefusal::kNone, AreaRefusal::kWriteSecurity},
      {"write levels unsigned", {.write_security = 40000}, AreaRefusal::kNone,
       AreaRefusal::kWriteSecurity},
      {"write flag missing", {.write_flags = b}, AreaRefusal::kNone, AreaRefusal::kWriteFlags},
      {"write flag held", {.write_flags = a}, AreaRefusal::kNone, AreaRefusal::kNone},
      {"write-not flag held", {.write_not_flags = a}, AreaRefusal::kNone,
       AreaRefusal::kWriteNotFlags},
      {"write-not flag not held", {.write_not_flags = b}, AreaRefusal::kNone, AreaRefusal::kNone},
  };
  // clang-format on
  testsupport::UserSpec spec;
  // Level 100 lies on the boundary: areas asking 100 admit him and areas asking 101 do not.
  spec.security = 100;
  spec.flags = {0x01, 0, 0, 0x7F};
  const UserRecord user = testsupport::MakeUser(spec);
  for (const Case& c : cases) {
    const auto area = testsupport::AsRecord<AreaRecord>(testsupport::AreaRecordBytes(c.area));
    EXPECT_EQ(ReadRefusal(area, user), c.read) << c.name;
    // A read refusal must come back from WriteRefusal unchanged, so the cases barred from reading
    // expect the same value twice.
    EXPECT_EQ(WriteRefusal(area, user), c.write) << c.name;
  }
}

}  // namespace
}  // namespace board
