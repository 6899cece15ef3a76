/*
 * Compares an area's security levels and flag bytes with the user's and names the first rule that
 * bars him. Writing asks the reading rules first, so a write refusal can carry a read reason. The
 * two flag helpers take a pointer to the accessor of the flag set to test, so the same loops serve
 * both reading and writing.
 */
#include "board/area_rights.h"

#include <cstdint>

namespace board {
namespace {

using FlagByte = std::uint8_t (AreaRecord::*)(int) const;

// Every bit the area asks for is one the user holds.
bool HoldsAll(const AreaRecord& area, FlagByte flags, const UserRecord& user) {
  for (int i = 0; i < 4; ++i) {
    // With area flags 0x03 and user flags 0x01, 0x03 & ~0x01 leaves 0x02, a bit he lacks. A flag
    // byte of 0 asks for nothing and passes.
    if (((area.*flags)(i) & ~user.UserFlags(i)) != 0) return false;
  }
  return true;
}

// The user holds at least one bit of the area's flags.
bool HoldsAny(const AreaRecord& area, FlagByte flags, const UserRecord& user) {
  for (int i = 0; i < 4; ++i) {
    // A not-flag byte of 0 bars nobody.
    if (((area.*flags)(i)&user.UserFlags(i)) != 0) return true;
  }
  return false;
}

}  // namespace

AreaRefusal ReadRefusal(const AreaRecord& area, const UserRecord& user) {
  // Equal levels pass: 100 against 100 is no refusal.
  if (area.ReadSecurity() > user.SecurityLevel()) return AreaRefusal::kReadSecurity;
  if (!HoldsAll(area, &AreaRecord::ReadFlags, user)) return AreaRefusal::kReadFlags;
  if (HoldsAny(area, &AreaRecord::ReadNotFlags, user)) return AreaRefusal::kReadNotFlags;
  return AreaRefusal::kNone;
}

AreaRefusal WriteRefusal(const AreaRecord& area, const UserRecord& user) {
  if (const AreaRefusal read = ReadRefusal(area, user); read != AreaRefusal::kNone) return read;
  if (area.AreaPrivacy() == kAreaReadOnly) return AreaRefusal::kReadOnly;
  if (area.WriteSecurity() > user.SecurityLevel()) return AreaRefusal::kWriteSecurity;
  if (!HoldsAll(area, &AreaRecord::WriteFlags, user)) return AreaRefusal::kWriteFlags;
  if (HoldsAny(area, &AreaRecord::WriteNotFlags, user)) return AreaRefusal::kWriteNotFlags;
  return AreaRefusal::kNone;
}

std::string_view RefusalReason(AreaRefusal refusal) {
  // Without a default label a compiler can warn of an enumerator left out; the return after the
  // switch answers values outside the list.
  switch (refusal) {
    case AreaRefusal::kNone:
      return {};
    case AreaRefusal::kReadSecurity:
      return "level too low to read";
    case AreaRefusal::kReadFlags:
      return "flags missing to read";
    case AreaRefusal::kReadNotFlags:
      return "a flag bars reading";
    case AreaRefusal::kReadOnly:
      return "area is read only";
    case AreaRefusal::kWriteSecurity:
      return "level too low to write";
    case AreaRefusal::kWriteFlags:
      return "flags missing to write";
    case AreaRefusal::kWriteNotFlags:
      return "a flag bars writing";
  }
  return {};
}

}  // namespace board
