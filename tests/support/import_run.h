// An import run as a sysop runs it, for the end-to-end tests: a reply packet
// packed with the companion PKZIP.EXE from a reply file of test-side blocks,
// the built program under libfaketime at a fixed time, no pauses, the screen
// log; and the message base compared file for file with the base the
// test-side writer makes of the expected messages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/reply_packet.h"
#include "support/run_program.h"

namespace testsupport {

// The time every import run sees, and the date and time its postings get.
inline constexpr const char* kImportClock = "1993-03-07 14:05:00";
inline constexpr const char* kImportDate = "03-07-93";
inline constexpr const char* kImportTime = "14:05";

// The five message base files a posting writes.
inline constexpr const char* kBaseFiles[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS",
                                             "MSGHDR.BBS", "MSGTXT.BBS"};

// A reply of ReplySpec's defaults as the base holds it: to Sam Sysop,
// "Re: Hello", local, from the name given.
MessageSpec PostedReply(int area, int number, std::string text, std::string from = "Joe Blow");

// Writes NAME.MSG (or `member`) into dir and packs it into NAME.REP with the
// companion PKZIP.EXE, which deletes the reply file once it is packed.
void MakeReplyPacket(const std::string& dir, const std::string& name,
                     const std::vector<ReplySpec>& replies, const std::string& member = "");

// Runs deskmail with the words in dir, RA naming dir (or ra_dir), the screen
// log going to screen_log; env is set on top.
ProgramResult RunImport(const std::string& dir, const std::string& screen_log,
                        const std::vector<std::string>& words,
                        const std::vector<std::pair<std::string, std::string>>& env = {},
                        const std::string& ra_dir = "");

// Expects the five message base files of dir to be those of `board` with the
// posted messages after its own, dated at the import's time.
void ExpectBaseHolds(const std::string& dir, const BoardSpec& board,
                     const std::vector<MessageSpec>& posted);

}  // namespace testsupport
