#include "board/mark_received.h"

#include <string>

#include "board/board_state.h"
#include "board/msgbase_reader.h"
#include "board/region_lock.h"
#include "screen/screen.h"

namespace board {
namespace {

constexpr std::uint32_t kBusyPauseMs = 2500;

}  // namespace

bool MarkReceived(std::uint32_t header_record, const MsgHeader& as_scanned) {
  if (!LockMessageBase()) {
    screen::ConsoleWriteLine("\aMessage base busy: message " +
                             std::to_string(as_scanned.MsgNumber()) + " not marked received.");
    screen::Pause(kBusyPauseMs);
    return false;
  }
  BoardState& b = Board();
  // The header as it stands in the file now, not as it was read ahead.
  MsgHeader fresh;
  b.msg_hdr.Seek(header_record);
  b.msg_hdr.ReadFresh(fresh.bytes());
  fresh.SetMsgAttributes(static_cast<std::uint8_t>(fresh.MsgAttributes() | kAttrReceived));
  RewriteHeader(header_record, fresh, b.msg_hdr);
  UnlockMessageBase();
  return true;
}

}  // namespace board
