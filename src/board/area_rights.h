// What a user may do in an area: read it (the area's read security level,
// the read flags he must hold and the read-not flags he must not) and write
// it (reading it first, then an area that is not read only, the write
// security level, write flags and write-not flags). The export and the
// import ask the same rules; each answers a refusal in words of its own. The
// checks keep no state and never fail.
#pragma once

#include <string_view>

#include "board/config_records.h"

namespace board {

enum class AreaRefusal {
  kNone,
  kReadSecurity,   // ReadSecurity above the user's SecurityLevel
  kReadFlags,      // a ReadFlags bit the user does not hold
  kReadNotFlags,   // a ReadNotFlags bit the user holds
  kReadOnly,       // AreaPrivacy 3: the area takes no messages
  kWriteSecurity,  // WriteSecurity above the user's SecurityLevel
  kWriteFlags,     // a WriteFlags bit the user does not hold
  kWriteNotFlags,  // a WriteNotFlags bit the user holds
};

// The first rule of reading that bars the user, level before flags.
AreaRefusal ReadRefusal(const AreaRecord& area, const UserRecord& user);
// The first rule of reading or writing that bars the user.
AreaRefusal WriteRefusal(const AreaRecord& area, const UserRecord& user);

// The refusal in a few words for a line on the console ("area is read only"); empty for kNone.
std::string_view RefusalReason(AreaRefusal refusal);

}  // namespace board
