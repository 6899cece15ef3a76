// The import end to end, run as a sysop runs it: a reply packet made with
// the companion PKZIP.EXE from a reply file of test-side blocks, the built
// program on a board from the test-side writer, no pauses, the screen log, a
// fixed time under libfaketime; the message base then compared file for
// file with the base the test-side writer makes of the expected messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace testsupport {

inline constexpr const char* kImportTime = "1993-03-07 14:05:00";
inline constexpr const char* kBaseFiles[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS",
                                             "MSGHDR.BBS", "MSGTXT.BBS"};

// A reply as the base must hold it, from a reply of ReplySpec's defaults:
// from Joe Blow to Sam Sysop, "Re: Hello", local.
MessageSpec Posted(int area, int number, std::string text);
// The message with the board's address 2:280/4 in its origin fields.
MessageSpec FromBoard(MessageSpec m);

class ImportFixture : public ::testing::Test {
 protected:
  std::string Dir() const { return dir_.path() + "/"; }
  void WriteBoard() { testsupport::WriteBoard(board_, Dir()); }

  // Writes NAME.MSG and packs it into NAME.REP with the companion PKZIP.EXE,
  // which deletes the reply file once it is packed.
  void MakePacket(const std::string& name, const std::vector<ReplySpec>& replies,
                  const std::string& member = "");
  // The built program with these words, in the board's directory.
  ProgramResult Import(const std::vector<std::string>& words);
  // The base the program must leave: the board's messages and the posted
  // ones, written by the test side into a directory of its own.
  void ExpectBase(const std::vector<MessageSpec>& posted);

  std::vector<Picture> Pictures() const { return ReadScreenLog(log_); }
  // The picture taken at the first pause of that length.
  Picture PauseOf(int ms) const;
  // The status window's rows of every picture, one after another: what the
  // console showed, even what scrolled away between pauses.
  std::string StatusLines() const;
  // For every pause of that length, in order, the last line the console
  // showed before it: the line that the pause is for.
  std::vector<std::string> LinesBeforePauses(int ms) const;
  static std::string Rows(const Picture& p, int from, int to);
  static bool Centred(const Picture& p, int banner_row, const std::string& text, std::uint8_t attr);

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  BoardSpec board_;
};

}  // namespace testsupport
