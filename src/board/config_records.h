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
  static constexpr TextField kMessageBasePath{995, 61};  // 995, room 61
  // Ten addresses of four words each, so address k starts at byte 1178 + 8k.
  static constexpr WordRow kNetAddressWords{1178, 40};   // 1178, 10 x zone, net, node, point
  static constexpr TextField kBoardName{1258, 39};       // 1258, room 39
  static constexpr TextField kDefaultOrigin{1297, 77};   // 1297, room 77
  static constexpr TextField kSysopName{1374, 256};      // 1374, room 256
  static constexpr TextField kBoardLocation{2503, 256};  // 2503, room 256
  // The board location is the field that lies furthest into the record: 2503 + 256 = 2759, within
  // 6331. A field added beyond it has to take its place in this check.
  static_assert(FieldEnd(kBoardLocation) <= kSize);

  std::string MessageBasePath() const { return Get(raw, kMessageBasePath); }
  void SetMessageBasePath(std::string_view s) { Put(raw, kMessageBasePath, s); }
  struct NetAddress {
    std::uint16_t Zone, Net, Node, Point;
  };
  // Turns the address number into the index of its first word. For k = 2, w is 8, so words 8 to 11
  // are read, which are bytes 1194 to 1201. A k above 9 would ask for words past the row of 40.
  NetAddress NetAddresses(int k) const {  // k = 0..9
    const int w = 4 * k;
    return {Get(raw, kNetAddressWords.At(w)), Get(raw, kNetAddressWords.At(w + 1)),
            Get(raw, kNetAddressWords.At(w + 2)), Get(raw, kNetAddressWords.At(w + 3))};
  }
  std::string BoardName() const { return Get(raw, kBoardName); }
  std::string DefaultOrigin() const { return Get(raw, kDefaultOrigin); }
  std::string SysopName() const { return Get(raw, kSysopName); }
  std::string BoardLocation() const { return Get(raw, kBoardLocation); }
};

// A mask, not a value: the other attribute bits may be set at the same time, so test it with & as
// Deleted does.
inline constexpr std::uint8_t kUserDeleted = 0x01;  // Attribute bit 0

// USERS.BBS.
struct UserRecord : RawRecord<1016> {
  static constexpr TextField kUserName{0, 36};        // 0, room 36
  static constexpr TextField kUserLocation{36, 256};  // 36, room 256
  static constexpr TextField kHandle{266, 36};        // 266, room 36
  static constexpr TextField kDataPhone{387, 16};     // 387, room 16
  static constexpr TextField kVoicePhone{403, 16};    // 403, room 16
  static constexpr TextField kLastCallTime{419, 6};   // 419, room 6
  static constexpr TextField kLastCallDate{425, 9};   // 425, room 9
  static constexpr ByteField kAttribute{434};         // 434: bit 0 deleted
  static constexpr ByteRow kUserFlags{436, 4};        // 436, 4 bytes
  static constexpr WordField kSecurityLevel{450};     // 450
  static constexpr LongField kCallCount{456};         // 456
  static constexpr LongField kUploadCount{460};       // 460
  static constexpr LongField kDownloadCount{464};     // 464
  // 487, 200 words: each the number of an area the user selected (0: none).
  static constexpr WordRow kAreaSelectionWords{487, 200};
  static constexpr LongField kExtensionIndex{962};  // 962
  // The extension index is the last field declared: 962 + 4 = 966, within 1016.
  static_assert(FieldEnd(kExtensionIndex) <= kSize);

  std::string UserName() const { return Get(raw, kUserName); }
  std::string UserLocation() const { return Get(raw, kUserLocation); }
  std::string Handle() const { return Get(raw, kHandle); }
  std::uint8_t Attribute() const { return Get(raw, kAttribute); }
  // Looks at bit 0 alone: an attribute of 0x05 counts as deleted, 0x04 does not.
  bool Deleted() const { return (Attribute() & kUserDeleted) != 0; }
  std::string DataPhone() const { return Get(raw, kDataPhone); }
  std::string VoicePhone() const { return Get(raw, kVoicePhone); }
  std::string LastCallTime() const { return Get(raw, kLastCallTime); }
  std::string LastCallDate() const { return Get(raw, kLastCallDate); }
  // i runs from 0 to 3, as the row holds four bytes.
  std::uint8_t UserFlags(int i) const { return Get(raw, kUserFlags.At(i)); }
  std::uint16_t SecurityLevel() const { return Get(raw, kSecurityLevel); }
  std::uint32_t CallCount() const { return Get(raw, kCallCount); }
  std::uint32_t UploadCount() const { return Get(raw, kUploadCount); }
  std::uint32_t DownloadCount() const { return Get(raw, kDownloadCount); }
  // k runs from 0 to 199 and is a position in the user's selection, not an area number; word k
  // lies at byte 487 + 2k. A result of 0 must be skipped before it is used as an area, because
  // AreaTable subtracts 1 to find the slot.
  std::uint16_t AreaSelectionWord(int k) const { return Get(raw, kAreaSelectionWords.At(k)); }
  std::uint32_t ExtensionIndex() const { return Get(raw, kExtensionIndex); }
};

// USERSXI.BBS: nothing in it is used; the record must exist.
struct UserExtension : RawRecord<200> {};

// LASTREAD.BBS: 200 words, LastRead of area n at offset 2(n - 1).
struct LastReadRecord : RawRecord<400> {
  // The third value makes the row count from 1, so callers pass area numbers as they are: area 1
  // is at byte 0, area 200 at byte 398.
  static constexpr WordRow kLastRead{0, 200, 1};  // 0, 200 words, area 1 first
  // Equality, not just a limit: 200 words of 2 bytes fill the 400 bytes exactly, so the record has
  // no room for another field.
  static_assert(FieldEnd(kLastRead) == kSize);

  std::uint16_t LastRead(int area) const { return Get(raw, kLastRead.At(area)); }
  // Changes the record in memory only; the file keeps its old value until the record is written
  // back.
  void SetLastRead(int area, std::uint16_t v) { Put(raw, kLastRead.At(area), v); }
};

// MESSAGES.RA: record n - 1 describes area n.
struct AreaRecord : RawRecord<224> {
  static constexpr TextField kAreaName{4, 41};     // 4, room 41
  // Kind and privacy hold one value out of several and are compared with ==, while the options
  // byte is a set of bits to be masked.
  static constexpr ByteField kAreaKind{45};        // 45: 1 netmail, 2 echomail, else local
  static constexpr ByteField kAreaPrivacy{46};     // 46: 1 private only, 2 public only, 3 read only
  static constexpr ByteField kAreaOptions{47};     // 47: bit 0 origin line, 3 aliases, 5 handles
  static constexpr WordField kReadSecurity{52};    // 52
  static constexpr ByteRow kReadFlags{54, 4};      // 54, 4 bytes
  static constexpr ByteRow kReadNotFlags{58, 4};   // 58, 4 bytes
  static constexpr WordField kWriteSecurity{62};   // 62
  static constexpr ByteRow kWriteFlags{64, 4};     // 64, 4 bytes
  static constexpr ByteRow kWriteNotFlags{68, 4};  // 68, 4 bytes
  static constexpr WordField kPrivateViewSecurity{72};  // 72
  static constexpr TextField kAreaOrigin{82, 61};       // 82, room 61
  static constexpr ByteField kAkaIndex{143};            // 143
  // The AKA index is the last field declared: 143 + 1 = 144, within 224.
  static_assert(FieldEnd(kAkaIndex) <= kSize);

  std::string AreaName() const { return Get(raw, kAreaName); }
  std::uint8_t AreaKind() const { return Get(raw, kAreaKind); }
  std::uint8_t AreaPrivacy() const { return Get(raw, kAreaPrivacy); }
  std::uint8_t AreaOptions() const { return Get(raw, kAreaOptions); }
  std::uint16_t ReadSecurity() const { return Get(raw, kReadSecurity); }
  // As in the three other flag rows of this record, i runs from 0 to 3.
  std::uint8_t ReadFlags(int i) const { return Get(raw, kReadFlags.At(i)); }
  std::uint8_t ReadNotFlags(int i) const { return Get(raw, kReadNotFlags.At(i)); }
  std::uint16_t WriteSecurity() const { return Get(raw, kWriteSecurity); }
  std::uint8_t WriteFlags(int i) const { return Get(raw, kWriteFlags.At(i)); }
  std::uint8_t WriteNotFlags(int i) const { return Get(raw, kWriteNotFlags.At(i)); }
  std::uint16_t PrivateViewSecurity() const { return Get(raw, kPrivateViewSecurity); }
  std::string AreaOrigin() const { return Get(raw, kAreaOrigin); }
  std::uint8_t AkaIndex() const { return Get(raw, kAkaIndex); }
};

// Netmail and private only are both 1, and echomail and public only are both 2, but they belong to
// different bytes: the first of each pair goes with AreaKind, the second with AreaPrivacy. The
// compiler does not notice a mix-up, as they share one type.
inline constexpr std::uint8_t kAreaNetmail = 1;
inline constexpr std::uint8_t kAreaPrivateOnly = 1;  // AreaPrivacy
inline constexpr std::uint8_t kAreaPublicOnly = 2;
inline constexpr std::uint8_t kAreaReadOnly = 3;
// The two option masks can hold together: options of 0x28 have both bits set.
inline constexpr std::uint8_t kAreaAllowsAliases = 0x08;  // AreaOptions bit 3
inline constexpr std::uint8_t kAreaForcesHandles = 0x20;  // AreaOptions bit 5
inline constexpr std::uint8_t kAreaEchomail = 2;
// Sizes AreaTable and bounds the area counters in a posting. LastReadRecord and the user's area
// selection write their 200 out separately, so the numbers have to be kept in step by hand.
inline constexpr int kAreaCount = 200;

}  // namespace board
