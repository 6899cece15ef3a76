// A test of import runs on one board (support/import_run.h): the board's
// description, its directory, the screen log, and what the console showed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/import_run.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace testsupport {

class ImportFixture : public ::testing::Test {
 protected:
  void WriteBoard() { testsupport::WriteBoard(board_, dir_.path() + "/"); }
  void MakePacket(const std::string& name, const std::vector<ReplySpec>& replies) {
    MakeReplyPacket(dir_.path(), name, replies);
  }
  ProgramResult Import(const std::vector<std::string>& words) const {
    return RunImport(dir_.path(), log_, words);
  }
  // The base must be the board's with the posted messages after its own.
  void ExpectBase(const std::vector<MessageSpec>& posted) const {
    ExpectBaseHolds(dir_.path(), board_, posted);
  }

  // The status window's rows of every picture of the screen log, one after
  // another: what the console showed, even what scrolled away between pauses.
  std::string StatusLines() const;
  // For every pause of that length, in order, the last line the console
  // showed before it: the line that the pause is for.
  std::vector<std::string> LinesBeforePauses(int ms) const;

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  BoardSpec board_;
};

}  // namespace testsupport
