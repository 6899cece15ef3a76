/*
 * Opens the message base files into a session and closes them again, together with the lock
 * handle.
 */
#include "board/board_session.h"

#include "board/board_open.h"

namespace board {

std::string_view OpenMessageBase(BoardSession& board, const std::string& base) {
  board.message_base_path = base;
  // The base is joined to each file name as it stands, so it must already end in a separator.
  board.msg_to_idx_name = base + "MSGTOIDX.BBS";
  board.msg_info_name = base + "MSGINFO.BBS";
  if (OpenBoardFile<MsgIndexEntry>(board.msg_idx, base + "MSGIDX.BBS") != 0) return "MSGIDX.BBS";
  if (OpenBoardFile<MsgHeader>(board.msg_hdr, base + "MSGHDR.BBS") != 0) return "MSGHDR.BBS";
  OpenBoardFileOrEnd<MsgTextRecord>(board.msg_txt, base + "MSGTXT.BBS");
  return {};
}

void CloseMessageBase(BoardSession& board) {
  board.msg_idx.Close();
  board.msg_hdr.Close();
  board.msg_txt.Close();
  board.lock_handle.Close();
}

}  // namespace board
