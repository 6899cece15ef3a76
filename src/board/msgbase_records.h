// The records of the message base, held as the bytes of their files.
#pragma once

#include <cstdint>
#include <string>

#include "board/record_bytes.h"

namespace board {

// MSGINFO.BBS, one record. Byte 407, beyond it, is the message base lock.
struct MsgBaseInfo : RawRecord<406> {
  // Byte 407 is locked by whichever node posts: no read may cover it.
  static constexpr bool kReadRecordsOnly = true;
  static constexpr WordField kLowMsgNumber{0};         // 0
  // Unsigned here, though posting stops at 32767 because the index keeps the same number in a
  // signed word.
  static constexpr WordField kHighMsgNumber{2};        // 2
  static constexpr WordField kActiveMsgCount{4};       // 4
  // The row counts from 1: area 1 is at byte 6 and area 200 at 404, the last word of the record.
  static constexpr WordRow kAreaMsgCounts{6, 200, 1};  // 6, 200 words: area n at 4 + 2n
  // 6 + 200 * 2 = 406. The check ties the last field to the record size, so a wrong offset or
  // length there does not compile.
  static_assert(FieldEnd(kAreaMsgCounts) == kSize);

  std::uint16_t LowMsgNumber() const { return Get(raw, kLowMsgNumber); }
  std::uint16_t HighMsgNumber() const { return Get(raw, kHighMsgNumber); }
  // Changes only the bytes held in memory; the file follows when the record is written.
  void SetHighMsgNumber(std::uint16_t v) { Put(raw, kHighMsgNumber, v); }
  std::uint16_t ActiveMsgCount() const { return Get(raw, kActiveMsgCount); }
  void SetActiveMsgCount(std::uint16_t v) { Put(raw, kActiveMsgCount, v); }
  // The area runs from 1 to 200. Area 0 has no counter: 4 + 2 * 0 would be the offset of the
  // active count.
  std::uint16_t AreaMsgCount(int area) const { return Get(raw, kAreaMsgCounts.At(area)); }
  void SetAreaMsgCount(int area, std::uint16_t v) { Put(raw, kAreaMsgCounts.At(area), v); }
};

// MSGIDX.BBS.
struct MsgIndexEntry : RawRecord<3> {
  // The same 16 bits as the header's number, read as signed: 0xFFFF is -1 here, the mark of a
  // deleted message, and 0x8000 is -32768.
  static constexpr SignedWordField kMsgNumber{0};  // 0, signed
  static constexpr ByteField kAreaNumber{2};       // 2
  static_assert(FieldEnd(kAreaNumber) == kSize);

  // To compare this with a header's number, cast that number to a signed word first, as
  // BaseOutOfStep does. Otherwise -1 and 0xFFFF, the same bits, count as different.
  std::int16_t MsgNumber() const { return Get(raw, kMsgNumber); }
  void SetMsgNumber(std::int16_t v) { Put(raw, kMsgNumber, v); }
  std::uint8_t AreaNumber() const { return Get(raw, kAreaNumber); }
  void SetAreaNumber(std::uint8_t v) { Put(raw, kAreaNumber, v); }
};

// MSGTOIDX.BBS.
struct MsgToEntry : RawRecord<36> {
  // The room includes the length byte, which leaves 35 characters; a name of 40 is stored cut to
  // 35.
  static constexpr TextField kToName{0, 36};  // 0, room 36
  static_assert(FieldEnd(kToName) == kSize);

  std::string ToName() const { return Get(raw, kToName); }
  void SetToName(std::string_view s) { Put(raw, kToName, s); }
};

// ECHOMAIL.BBS and NETMAIL.BBS: the messages waiting to be sent, each as the
// number of its header record.
struct PendingEntry : RawRecord<2> {
  // A record number counted from 0, not a message number. As a word it reaches 65535, which is why
  // a base may hold at most 65536 headers.
  static constexpr WordField kHeaderRecord{0};  // 0
  static_assert(FieldEnd(kHeaderRecord) == kSize);

  std::uint16_t HeaderRecord() const { return Get(raw, kHeaderRecord); }
  void SetHeaderRecord(std::uint16_t v) { Put(raw, kHeaderRecord, v); }
};

// The attributes are single bits of one byte, joined with | and tested with &: local and private
// together are 64 + 8 = 72. SetMsgAttributes replaces the whole byte, so adding a bit means
// starting from MsgAttributes().
inline constexpr std::uint8_t kAttrLocal = 64;
inline constexpr std::uint8_t kAttrEchoPending = 32;
inline constexpr std::uint8_t kAttrReceived = 16;
inline constexpr std::uint8_t kAttrPrivate = 8;
inline constexpr std::uint8_t kAttrNetmail = 4;
inline constexpr std::uint8_t kAttrNetPending = 2;

// MSGHDR.BBS.
struct MsgHeader : RawRecord<187> {
  // Unsigned, while the index entry of the same message reads these bits as signed.
  static constexpr WordField kMsgNumber{0};       // 0
  static constexpr WordField kReplyToNumber{2};   // 2
  // The reserved fields have setters but no getters. A header that is read and rewritten carries
  // their bytes along unchanged, since the whole record is written back.
  static constexpr WordField kReserved1{4};       // 4
  static constexpr WordField kReserved2{6};       // 6
  // The first text record, counted from 0. TextStart + TextCount is the record after the last and
  // can be 65536, for example 65535 + 1, so the sum must not be kept in a word.
  static constexpr WordField kTextStart{8};       // 8
  // Counts records, not characters: 300 characters give 2. It can be 0 in a stored header, and the
  // message then reads as empty.
  static constexpr WordField kTextCount{10};      // 10
  static constexpr WordField kDestNet{12};        // 12
  static constexpr WordField kDestNode{14};       // 14
  static constexpr WordField kOrigNet{16};        // 16
  static constexpr WordField kOrigNode{18};       // 18
  static constexpr ByteField kDestZone{20};       // 20
  static constexpr ByteField kOrigZone{21};       // 21
  static constexpr WordField kReserved3{22};      // 22
  static constexpr ByteField kMsgAttributes{24};  // 24
  static constexpr ByteField kReserved4{25};      // 25
  static constexpr ByteField kAreaNumber{26};     // 26
  // The room of each text field includes its length byte: 6 leaves 5 characters, 9 leaves 8, 36
  // leaves 35 and 73 leaves 72.
  static constexpr TextField kPostTime{27, 6};    // 27, room 6
  static constexpr TextField kPostDate{33, 9};    // 33, room 9
  static constexpr TextField kToName{42, 36};     // 42, room 36
  static constexpr TextField kFromName{78, 36};   // 78, room 36
  static constexpr TextField kSubject{114, 73};   // 114, room 73
  // 114 + 73 = 187, so the subject has to end where the record ends.
  static_assert(FieldEnd(kSubject) == kSize);

  std::uint16_t MsgNumber() const { return Get(raw, kMsgNumber); }
  std::uint16_t ReplyToNumber() const { return Get(raw, kReplyToNumber); }
  std::uint16_t TextStart() const { return Get(raw, kTextStart); }
  std::uint16_t TextCount() const { return Get(raw, kTextCount); }
  std::uint16_t DestNet() const { return Get(raw, kDestNet); }
  std::uint16_t DestNode() const { return Get(raw, kDestNode); }
  std::uint16_t OrigNet() const { return Get(raw, kOrigNet); }
  std::uint16_t OrigNode() const { return Get(raw, kOrigNode); }
  std::uint8_t DestZone() const { return Get(raw, kDestZone); }
  std::uint8_t OrigZone() const { return Get(raw, kOrigZone); }
  std::uint8_t MsgAttributes() const { return Get(raw, kMsgAttributes); }
  std::uint8_t AreaNumber() const { return Get(raw, kAreaNumber); }
  std::string PostTime() const { return Get(raw, kPostTime); }
  std::string PostDate() const { return Get(raw, kPostDate); }
  std::string ToName() const { return Get(raw, kToName); }
  std::string FromName() const { return Get(raw, kFromName); }
  std::string Subject() const { return Get(raw, kSubject); }

  void SetMsgNumber(std::uint16_t v) { Put(raw, kMsgNumber, v); }
  void SetReplyToNumber(std::uint16_t v) { Put(raw, kReplyToNumber, v); }
  void SetReserved1(std::uint16_t v) { Put(raw, kReserved1, v); }
  void SetReserved2(std::uint16_t v) { Put(raw, kReserved2, v); }
  // AppendMessage sets this and TextCount itself, so a caller who composes a new message need not
  // know where its text will go.
  void SetTextStart(std::uint16_t v) { Put(raw, kTextStart, v); }
  void SetTextCount(std::uint16_t v) { Put(raw, kTextCount, v); }
  void SetDestNet(std::uint16_t v) { Put(raw, kDestNet, v); }
  void SetDestNode(std::uint16_t v) { Put(raw, kDestNode, v); }
  void SetOrigNet(std::uint16_t v) { Put(raw, kOrigNet, v); }
  void SetOrigNode(std::uint16_t v) { Put(raw, kOrigNode, v); }
  void SetDestZone(std::uint8_t v) { Put(raw, kDestZone, v); }
  void SetOrigZone(std::uint8_t v) { Put(raw, kOrigZone, v); }
  void SetReserved3(std::uint16_t v) { Put(raw, kReserved3, v); }
  void SetMsgAttributes(std::uint8_t v) { Put(raw, kMsgAttributes, v); }
  void SetReserved4(std::uint8_t v) { Put(raw, kReserved4, v); }
  void SetAreaNumber(std::uint8_t v) { Put(raw, kAreaNumber, v); }
  void SetPostTime(std::string_view s) { Put(raw, kPostTime, s); }
  void SetPostDate(std::string_view s) { Put(raw, kPostDate, s); }
  void SetToName(std::string_view s) { Put(raw, kToName, s); }
  void SetFromName(std::string_view s) { Put(raw, kFromName, s); }
  // The whole field emptied first: no byte of the name it held stays behind.
  void ReplaceFromName(std::string_view s) {
    // Has to come before Put, since clearing afterwards would wipe the new name as well.
    Clear(raw, kFromName);
    Put(raw, kFromName, s);
  }
  void SetSubject(std::string_view s) { Put(raw, kSubject, s); }
};

// MSGTXT.BBS: a short string of up to 255 characters.
struct MsgTextRecord : RawRecord<256> {
  // One length byte and 255 characters, so a text of 256 characters already needs a second record.
  static constexpr TextField kText{0, 256};  // 0, room 256
  static_assert(FieldEnd(kText) == kSize);

  // Builds a string for the one record. MessageTextReader does without it and hands out views into
  // its own buffer.
  std::string Text() const { return Get(raw, kText); }
  void SetText(std::string_view s) { Put(raw, kText, s); }
};

}  // namespace board
