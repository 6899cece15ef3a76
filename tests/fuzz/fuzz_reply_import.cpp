// Fuzz target: the bytes are a reply file (NAME.MSG) as the archiver would
// leave it in the work directory. Every reply in it is read and posted into
// a small board, as the import run does. The file's first 128-byte block
// identifies the packet and is never read, so its first byte chooses the
// import options here, and whether the packet is the sysop's own or one
// uploaded by a user of the board. Afterwards every message base file must still be a
// whole number of its records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/board_files.h"
#include "board/board_session.h"
#include "fuzz_support.h"
#include "import/reply_posting.h"
#include "import/reply_reader.h"
#include "platform/typed_file.h"
#include "qwk/qwk_header_block.h"
#include "report/run_report.h"
#include "run/board_setup.h"
#include "run/run_settings.h"

namespace {

using testsupport::AreaSpec;
using testsupport::MessageSpec;

std::string g_board;  // the board's directory, ending in "/"
fuzzing::DirectorySnapshot g_clean_board;

// Local, echomail, netmail and a sysop-only area, with a message in each of
// the first two; the addresses that echomail and netmail need.
void WriteSmallBoard() {
  testsupport::BoardSpec spec;
  spec.config.net_addresses[0] = {2, 280, 4, 0};
  spec.config.net_addresses[3] = {1, 100, 200, 7};
  spec.config.default_origin = "The North BBS";
  spec.users = {{.name = "Joe Blow"}};
  spec.areas = {{.number = 1, .name = "General"},
                {.number = 2, .name = "Fido Chat", .kind = 2, .options = 1, .aka_index = 3},
                {.number = 3, .name = "Netmail", .kind = 1},
                {.number = 4, .name = "Sysop Only", .privacy = 1}};
  spec.messages = {MessageSpec{.area = 1, .number = 1, .text = "one\r"},
                   MessageSpec{.area = 2, .number = 2, .text = std::string(300, 'm')}};
  testsupport::WriteBoard(spec, g_board);
}

void ReadAndPostAll(board::BoardSession& session, const board::UserSession* uploader,
                    const std::string& reply_path, std::uint8_t choice) {
  const importer::ReaderOptions options{
      .strip = {.strip_low = (choice & 1) != 0, .strip_high = (choice & 2) != 0},
      .strip_tear_lines = (choice & 4) != 0,
      .no_via_line = (choice & 8) != 0};
  const importer::PostingRules rules{.mark_echo_exported = (choice & 16) != 0,
                                     .uploader = uploader};
  platform::TypedFile headers(reply_path, qwk::kQwkBlockSize);
  platform::TypedFile texts(reply_path, qwk::kQwkBlockSize);
  if (headers.Open() != 0 || texts.Open() != 0) __builtin_trap();
  const importer::ReplyFile file{headers, texts, "NORTHBBS"};
  importer::ReaderState state;
  importer::Reply reply;
  while (importer::MoreReplies(state, headers)) {
    importer::ReadReply(state, file, options, reply);
    if (state.ImportAborted) break;
    const importer::PostOutcome outcome = importer::PostReply(session, rules, reply);
    if (outcome == importer::PostOutcome::kBaseBusy || outcome == importer::PostOutcome::kBaseFull)
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::SetUpProcess();
  g_board = fuzzing::MakeSandbox("import");
  WriteSmallBoard();
  g_clean_board.Take(g_board);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_clean_board.Restore();
  const std::string reply_path = g_board + "NORTHBBS.MSG";
  fuzzing::WriteBytes(reply_path, data, size);
  fuzzing::FreshScreen();
  run::RunSettings settings;
  settings.RaDirectory = g_board;
  settings.ImportMode = true;
  const std::uint8_t choice = size > 0 ? data[0] : 0;
  if ((choice & 32) != 0) settings.Import.UploaderName = "Joe Blow";
  board::BoardSession session;
  board::UserSession user;
  report::RunReport report;
  try {
    const bool uploaded = run::SetUpBoard(settings, session, user, report);
    ReadAndPostAll(session, uploaded ? &user : nullptr, reply_path, choice);
  } catch (const fuzzing::RunEnded&) {
    // The program would have ended here: an orderly end, not a fault.
  }
  board::CloseMessageBase(session);
  // Whatever the replies held, the base keeps whole records.
  const struct {
    const char* name;
    std::size_t record;
  } files[] = {{"MSGHDR.BBS", 187}, {"MSGIDX.BBS", 3}, {"MSGTOIDX.BBS", 36}, {"MSGTXT.BBS", 256}};
  for (const auto& f : files) {
    if (!fuzzing::WholeRecords(g_board + f.name, f.record)) __builtin_trap();
  }
  return 0;
}
