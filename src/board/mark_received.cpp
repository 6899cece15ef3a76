#include "board/mark_received.h"

#include "board/msgbase_reader.h"
#include "board/region_lock.h"

namespace board {

bool MarkReceived(BoardSession& board, std::uint32_t header_record) {
  if (!LockMessageBase(board)) return false;
  // The header as it stands in the file now, not as it was read ahead.
  MsgHeader fresh;
  board.msg_hdr.Seek(header_record);
  board.msg_hdr.ReadFresh(fresh.bytes());
  fresh.SetMsgAttributes(static_cast<std::uint8_t>(fresh.MsgAttributes() | kAttrReceived));
  RewriteHeader(header_record, fresh, board.msg_hdr);
  UnlockMessageBase(board);
  return true;
}

}  // namespace board
