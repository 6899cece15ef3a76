// The records of the message base, held as the bytes of their files.
#pragma once

#include <cstdint>
#include <string>

#include "board/record_bytes.h"

namespace board {

// MSGINFO.BBS, one record. Byte 407, beyond it, is the message base lock.
struct MsgBaseInfo : RawRecord<406> {
  std::uint16_t LowMsgNumber() const { return GetWord(raw, 0); }     // 0
  std::uint16_t HighMsgNumber() const { return GetWord(raw, 2); }    // 2
  void SetHighMsgNumber(std::uint16_t v) { PutWord(raw, 2, v); }
  std::uint16_t ActiveMsgCount() const { return GetWord(raw, 4); }   // 4
  void SetActiveMsgCount(std::uint16_t v) { PutWord(raw, 4, v); }
  // 6..405: the word for area n at 4 + 2n.
  std::uint16_t AreaMsgCount(int area) const { return GetWord(raw, 4 + 2 * static_cast<std::size_t>(area)); }
  void SetAreaMsgCount(int area, std::uint16_t v) { PutWord(raw, 4 + 2 * static_cast<std::size_t>(area), v); }
};

// MSGIDX.BBS.
struct MsgIndexEntry : RawRecord<3> {
  std::int16_t MsgNumber() const { return GetSignedWord(raw, 0); }  // 0, signed
  void SetMsgNumber(std::int16_t v) { PutWord(raw, 0, static_cast<std::uint16_t>(v)); }
  std::uint8_t AreaNumber() const { return raw[2]; }  // 2
  void SetAreaNumber(std::uint8_t v) { raw[2] = v; }
};

// MSGTOIDX.BBS.
struct MsgToEntry : RawRecord<36> {
  std::string ToName() const { return GetShortString(raw, 0, 36); }  // 0, room 36
  void SetToName(std::string_view s) { PutShortString(raw, 0, 36, s); }
};

inline constexpr std::uint8_t kAttrLocal = 64;
inline constexpr std::uint8_t kAttrEchoPending = 32;
inline constexpr std::uint8_t kAttrReceived = 16;
inline constexpr std::uint8_t kAttrPrivate = 8;
inline constexpr std::uint8_t kAttrNetmail = 4;
inline constexpr std::uint8_t kAttrNetPending = 2;

// MSGHDR.BBS.
struct MsgHeader : RawRecord<187> {
  std::uint16_t MsgNumber() const { return GetWord(raw, 0); }       // 0
  std::uint16_t ReplyToNumber() const { return GetWord(raw, 2); }   // 2
  std::uint16_t TextStart() const { return GetWord(raw, 8); }       // 8
  std::uint16_t TextCount() const { return GetWord(raw, 10); }      // 10
  std::uint16_t DestNet() const { return GetWord(raw, 12); }        // 12
  std::uint16_t DestNode() const { return GetWord(raw, 14); }       // 14
  std::uint16_t OrigNet() const { return GetWord(raw, 16); }        // 16
  std::uint16_t OrigNode() const { return GetWord(raw, 18); }       // 18
  std::uint8_t DestZone() const { return raw[20]; }                 // 20
  std::uint8_t OrigZone() const { return raw[21]; }                 // 21
  std::uint8_t MsgAttributes() const { return raw[24]; }            // 24
  std::uint8_t AreaNumber() const { return raw[26]; }               // 26
  std::string PostTime() const { return GetShortString(raw, 27, 6); }   // 27, room 6
  std::string PostDate() const { return GetShortString(raw, 33, 9); }   // 33, room 9
  std::string ToName() const { return GetShortString(raw, 42, 36); }    // 42, room 36
  std::string FromName() const { return GetShortString(raw, 78, 36); }  // 78, room 36
  std::string Subject() const { return GetShortString(raw, 114, 73); }  // 114, room 73

  void SetMsgNumber(std::uint16_t v) { PutWord(raw, 0, v); }
  void SetReplyToNumber(std::uint16_t v) { PutWord(raw, 2, v); }
  void SetReserved1(std::uint16_t v) { PutWord(raw, 4, v); }
  void SetReserved2(std::uint16_t v) { PutWord(raw, 6, v); }
  void SetTextStart(std::uint16_t v) { PutWord(raw, 8, v); }
  void SetTextCount(std::uint16_t v) { PutWord(raw, 10, v); }
  void SetDestNet(std::uint16_t v) { PutWord(raw, 12, v); }
  void SetDestNode(std::uint16_t v) { PutWord(raw, 14, v); }
  void SetOrigNet(std::uint16_t v) { PutWord(raw, 16, v); }
  void SetOrigNode(std::uint16_t v) { PutWord(raw, 18, v); }
  void SetDestZone(std::uint8_t v) { raw[20] = v; }
  void SetOrigZone(std::uint8_t v) { raw[21] = v; }
  void SetReserved3(std::uint16_t v) { PutWord(raw, 22, v); }
  void SetMsgAttributes(std::uint8_t v) { raw[24] = v; }
  void SetReserved4(std::uint8_t v) { raw[25] = v; }
  void SetAreaNumber(std::uint8_t v) { raw[26] = v; }
  void SetPostTime(std::string_view s) { PutShortString(raw, 27, 6, s); }
  void SetPostDate(std::string_view s) { PutShortString(raw, 33, 9, s); }
  void SetToName(std::string_view s) { PutShortString(raw, 42, 36, s); }
  void SetFromName(std::string_view s) { PutShortString(raw, 78, 36, s); }
  void SetSubject(std::string_view s) { PutShortString(raw, 114, 73, s); }
};

// MSGTXT.BBS: a short string of up to 255 characters.
struct MsgTextRecord : RawRecord<256> {
  std::string Text() const { return GetShortString(raw, 0, 256); }
  void SetText(std::string_view s) { PutShortString(raw, 0, 256, s); }
};

}  // namespace board
