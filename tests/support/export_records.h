// The board writer's record bytes (board_writer.h) as the program's record
// types, for the unit tests of the packet writers, which take records in
// memory rather than board files.
#pragma once

#include <algorithm>
#include <string_view>

#include "board/board_session.h"
#include "board/config_records.h"
#include "board/msgbase_records.h"
#include "boardwriter/board_writer.h"

namespace testsupport {

template <class Record>
Record AsRecord(const Bytes& bytes) {
  Record r;
  std::copy_n(bytes.begin(), std::min(bytes.size(), r.raw.size()), r.raw.begin());
  return r;
}

// A header whose TextStart and TextCount come from the description, 0 when unset.
inline board::MsgHeader MakeHeader(const MessageSpec& m) {
  return AsRecord<board::MsgHeader>(HeaderBytes(m, 0, 0));
}

// One MSGTXT.BBS record holding the text as it stands (up to 255 bytes).
inline board::MsgTextRecord MakeTextRecord(std::string_view text) {
  Bytes r(256, 0);
  PutTextAt(r, 0, 256, text);
  return AsRecord<board::MsgTextRecord>(r);
}

inline board::UserRecord MakeUser(const UserSpec& u) {
  return AsRecord<board::UserRecord>(UserRecordBytes(u, 0));
}

inline board::BoardConfig MakeConfig(const ConfigSpec& c) {
  return AsRecord<board::BoardConfig>(ConfigRecordBytes(c, ""));
}

// The described area put into its slot of the table.
inline void SetArea(board::AreaTable& table, const AreaSpec& a) {
  table[a.number] = AsRecord<board::AreaRecord>(AreaRecordBytes(a));
}

}  // namespace testsupport
