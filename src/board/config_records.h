// The board's set-up, user, extension, last-read and area records, held as
// the bytes of their files with accessors for the fields this program uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board/record_bytes.h"

namespace board {

// CONFIG.RA, one record.
struct BoardConfig : RawRecord<6331> {
  std::string MessageBasePath() const { return GetShortString(raw, 995, 61); }  // 995, room 61
  void SetMessageBasePath(std::string_view s) { PutShortString(raw, 995, 61, s); }
  struct NetAddress {
    std::uint16_t Zone, Net, Node, Point;
  };
  NetAddress NetAddresses(int k) const {  // 1178 + 8k, k = 0..9
    const std::size_t at = 1178 + 8 * static_cast<std::size_t>(k);
    return {GetWord(raw, at), GetWord(raw, at + 2), GetWord(raw, at + 4), GetWord(raw, at + 6)};
  }
  std::string BoardName() const { return GetShortString(raw, 1258, 39); }      // 1258..1296
  std::string DefaultOrigin() const { return GetShortString(raw, 1297, 77); }  // 1297..1373
  std::string SysopName() const { return GetShortString(raw, 1374, 256); }     // 1374
  std::string BoardLocation() const { return GetShortString(raw, 2503, 256); }  // 2503
};

// USERS.BBS.
struct UserRecord : RawRecord<1016> {
  std::string UserName() const { return GetShortString(raw, 0, 36); }       // 0, room 36
  std::string UserLocation() const { return GetShortString(raw, 36, 256); }  // 36
  std::string DataPhone() const { return GetShortString(raw, 387, 16); }    // 387, room 16
  std::string VoicePhone() const { return GetShortString(raw, 403, 16); }   // 403, room 16
  std::string LastCallTime() const { return GetShortString(raw, 419, 6); }  // 419, room 6
  std::string LastCallDate() const { return GetShortString(raw, 425, 9); }  // 425, room 9
  std::uint8_t UserFlags(int i) const { return raw[436 + static_cast<std::size_t>(i)]; }  // 436, 4
  std::uint16_t SecurityLevel() const { return GetWord(raw, 450); }   // 450
  std::uint32_t CallCount() const { return GetLong(raw, 456); }       // 456
  std::uint32_t UploadCount() const { return GetLong(raw, 460); }     // 460
  std::uint32_t DownloadCount() const { return GetLong(raw, 464); }   // 464
  // 487..886: 200 words, each the number of an area the user selected (0: none).
  std::uint16_t AreaSelectionWord(int k) const { return GetWord(raw, 487 + 2 * static_cast<std::size_t>(k)); }
  std::uint32_t ExtensionIndex() const { return GetLong(raw, 962); }  // 962
};

// USERSXI.BBS: nothing in it is used; the record must exist.
struct UserExtension : RawRecord<200> {};

// LASTREAD.BBS: 200 words, LastRead of area n at offset 2(n - 1).
struct LastReadRecord : RawRecord<400> {
  std::uint16_t LastRead(int area) const { return GetWord(raw, 2 * static_cast<std::size_t>(area - 1)); }
  void SetLastRead(int area, std::uint16_t v) { PutWord(raw, 2 * static_cast<std::size_t>(area - 1), v); }
};

// MESSAGES.RA: record n - 1 describes area n.
struct AreaRecord : RawRecord<224> {
  std::string AreaName() const { return GetShortString(raw, 4, 41); }  // 4, room 41
  std::uint8_t AreaKind() const { return raw[45]; }      // 45: 1 netmail, 2 echomail, else local
  std::uint8_t AreaPrivacy() const { return raw[46]; }   // 46: 1 private only
  std::uint8_t AreaOptions() const { return raw[47]; }   // 47: bit 0 origin line
  std::uint16_t ReadSecurity() const { return GetWord(raw, 52); }  // 52
  std::uint8_t ReadFlags(int i) const { return raw[54 + static_cast<std::size_t>(i)]; }  // 54, 4
  std::uint16_t PrivateViewSecurity() const { return GetWord(raw, 72); }  // 72
  std::string AreaOrigin() const { return GetShortString(raw, 82, 61); }  // 82, room 61
  std::uint8_t AkaIndex() const { return raw[143]; }                      // 143
};

inline constexpr std::uint8_t kAreaNetmail = 1;
inline constexpr std::uint8_t kAreaEchomail = 2;
inline constexpr int kAreaCount = 200;

}  // namespace board
