#include "board/mark_received.h"

#include "board/board_open.h"
#include "board/msgbase_reader.h"
#include "board/region_lock.h"

namespace board {
namespace {

void SetReceivedBit(platform::TypedFile& headers, std::uint32_t header_record) {
  // The header as it stands in the file now, not as it was read ahead.
  MsgHeader fresh;
  headers.Seek(header_record);
  headers.ReadFresh(fresh.bytes());
  fresh.SetMsgAttributes(static_cast<std::uint8_t>(fresh.MsgAttributes() | kAttrReceived));
  RewriteHeader(header_record, fresh, headers);
}

}  // namespace

bool MarkReceived(BoardSession& board, std::uint32_t header_record) {
  if (!LockMessageBase(board)) return false;
  SetReceivedBit(board.msg_hdr, header_record);
  UnlockMessageBase(board);
  return true;
}

bool MarkAllReceived(BoardSession& board, std::span<const std::uint32_t> header_records) {
  if (header_records.empty()) return true;
  if (!LockMessageBase(board)) return false;
  ReopenOrEnd(board.msg_hdr);
  const std::uint32_t headers = board.msg_hdr.SizeInRecords();
  for (const std::uint32_t record : header_records) {
    // A header that is no longer there (the base was packed meanwhile) is
    // not made up.
    if (record < headers) SetReceivedBit(board.msg_hdr, record);
  }
  UnlockMessageBase(board);
  return true;
}

}  // namespace board
