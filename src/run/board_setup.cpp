#include "run/board_setup.h"

#include <string>

#include "board/area_files.h"
#include "board/board_files.h"
#include "board/board_open.h"
#include "board/board_state.h"
#include "board/region_lock.h"
#include "run/end_run.h"
#include "run/run_settings.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace run {
namespace {

constexpr unsigned kSetUpPause = 2500;

// Reports a file that cannot be opened, and ends the run.
[[noreturn]] void ReportMissing(const std::string& dir, const std::string& file) {
  FailRun(7, " Unable to locate/open " + dir + file, kSetUpPause, kExitNormal);
}

void LoadUser(board::BoardState& b, const std::string& base) {
  const RunSettings& s = Settings();
  board::FoundUser user;
  if (board::FindUser(base, s.CommandLineName, user) != 0) ReportMissing(base, "USERS.BBS ");
  platform::TypedFile extension;
  if (board::OpenUserExtension(base, extension) != 0) ReportMissing(base, "USERSXI.BBS ");
  if (!user.found) {
    FailRun(8, " " + text::CapitaliseName(s.CommandLineName) + " not found in user file. ", kSetUpPause,
            kExitNormal);
  }
  b.user = user.record;
  b.user_record_number = user.record_number;
  board::ReadUserExtension(extension, b.user.ExtensionIndex(), b.user_extension);
  if (board::ReadLastRead(base, b.user_record_number, b.last_read) != 0) ReportMissing(base, "LASTREAD.BBS ");
}

}  // namespace

void SetUpBoard() {
  const RunSettings& s = Settings();
  board::BoardState& b = board::Board();
  if (board::LoadBoardConfig(s.RaDirectory, b.config) != 0) ReportMissing(s.RaDirectory, "CONFIG.RA ");
  const std::string base = b.config.MessageBasePath();
  b.message_base_path = base;
  if (!s.ImportMode) LoadUser(b, base);
  if (board::OpenBoardFile(b.msg_idx, base + "MSGIDX.BBS", 3) != 0) ReportMissing(base, "MSGIDX.BBS ");
  if (board::OpenBoardFile(b.msg_hdr, base + "MSGHDR.BBS", 187) != 0) ReportMissing(base, "MSGHDR.BBS ");
  board::OpenBoardFileOrEnd(b.msg_txt, base + "MSGTXT.BBS", 256);
  if (board::LoadAreaTable(s.RaDirectory, b.areas) != 0) ReportMissing(s.RaDirectory, "MESSAGES.RA");
  b.msg_to_idx_name = base + "MSGTOIDX.BBS";
  board::ProbeLocking(base + "MSGINFO.BBS");
  b.msg_info_name = base + "MSGINFO.BBS";
}

void CloseMessageBase() {
  board::BoardState& b = board::Board();
  b.msg_idx.Close();
  b.msg_hdr.Close();
  b.msg_txt.Close();
}

}  // namespace run
