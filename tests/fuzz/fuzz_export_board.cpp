// Fuzz target: an export for one user on a small board, one of whose files
// is replaced by the bytes. The first byte chooses the file (MSGHDR.BBS,
// MSGIDX.BBS, MSGTXT.BBS, MSGINFO.BBS or LASTREAD.BBS), the rest is its
// content; the board's other files are as the board writer made them. The
// board set-up and the export read the files as the program does, into a
// packet in the current directory; no archiver is found, so nothing is
// packed. The export writes only the received marks and the last-read
// pointers: every other board file must come out byte for byte as it went
// in, and the headers keep their size.
//
// With DESKMAIL_FUZZ_SEEDS set to a directory, the target writes the sane
// board's files there as seeds, one per choice, and ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board_session.h"
#include "export/export_run.h"
#include "fuzz_support.h"
#include "report/run_report.h"
#include "run/board_setup.h"
#include "run/run_settings.h"

namespace {

using testsupport::MessageSpec;

constexpr const char* kFuzzedFiles[] = {"MSGHDR.BBS", "MSGIDX.BBS", "MSGTXT.BBS", "MSGINFO.BBS",
                                        "LASTREAD.BBS"};
constexpr std::size_t kChoices = sizeof kFuzzedFiles / sizeof kFuzzedFiles[0];
// Written by the export: the received marks and the pointers.
constexpr const char* kWrittenFiles[] = {"MSGHDR.BBS", "LASTREAD.BBS"};

std::string g_board;  // the board's directory, ending in "/"
std::string g_out;    // the current directory, where the packet goes
fuzzing::DirectorySnapshot g_clean_board;

// Two selected areas, a local and an echomail one, and a third the user has
// not selected; messages to the user, to all, long and with control lines.
void WriteSmallBoard() {
  testsupport::BoardSpec spec;
  spec.users = {{.name = "Sam Sysop", .selection_words = {1}},
                {.name = "Joe Blow", .selection_words = {1, 2}}};
  spec.areas = {{.number = 1, .name = "General"},
                {.number = 2, .name = "Fido Chat", .kind = 2},
                {.number = 3, .name = "Other"}};
  spec.messages = {
      MessageSpec{.area = 1, .number = 1, .to = "Joe Blow", .text = "Hi Joe\r\x01MSGID: 1\r"},
      MessageSpec{.area = 2, .number = 2, .to = "All", .text = std::string(600, 'e') + "\r"},
      MessageSpec{.area = 3, .number = 3, .to = "Joe Blow", .text = "elsewhere\r"},
      MessageSpec{.area = 1,
                  .number = 4,
                  .from = "Joe Blow",
                  .to = "Sam Sysop",
                  .subject = "Re: Hello",
                  .text = "Thanks\r--- tear\r"}};
  spec.last_reads = {{.user = 1, .last_read = {{1, 0}, {2, 1}}}};
  testsupport::WriteBoard(spec, g_board);
}

bool Written(const std::string& name) {
  for (const char* w : kWrittenFiles) {
    if (name == w) return true;
  }
  return false;
}

void WriteSeeds(const std::string& dir) {
  for (std::size_t i = 0; i < kChoices; ++i) {
    testsupport::Bytes seed{static_cast<std::uint8_t>(i)};
    const testsupport::Bytes& file = g_clean_board.File(kFuzzedFiles[i]);
    seed.insert(seed.end(), file.begin(), file.end());
    fuzzing::WriteBytes(dir + "/" + kFuzzedFiles[i], seed.data(), seed.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::SetUpProcess();
  g_board = fuzzing::MakeSandbox("export-board");
  g_out = fuzzing::MakeSandbox("export-packet");
  WriteSmallBoard();
  g_clean_board.Take(g_board);
  if (const char* seeds = std::getenv("DESKMAIL_FUZZ_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  if (::chdir(g_out.c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string fuzzed = kFuzzedFiles[data[0] % kChoices];
  g_clean_board.Restore();
  fuzzing::WriteBytes(g_board + fuzzed, data + 1, size - 1);
  fuzzing::EmptyDirectory(g_out);
  fuzzing::FreshScreen();

  run::RunSettings settings;
  settings.RaDirectory = g_board;
  settings.CommandLineName = "Joe Blow";
  board::BoardSession session;
  board::UserSession user;
  report::RunReport report;
  try {
    run::SetUpBoard(settings, session, user, report);
    exporter::RunExport(settings.Export, settings.CommandLineName, session, user, report);
  } catch (const fuzzing::RunEnded&) {
    // The program would have ended here: an orderly end, not a fault.
  }
  board::CloseMessageBase(session);

  fuzzing::DirectorySnapshot after;
  after.Take(g_board);
  for (const char* name :
       {"CONFIG.RA", "MESSAGES.RA", "USERS.BBS", "USERSXI.BBS", "MSGHDR.BBS", "MSGIDX.BBS",
        "MSGTOIDX.BBS", "MSGTXT.BBS", "MSGINFO.BBS", "LASTREAD.BBS"}) {
    const testsupport::Bytes before(name == fuzzed ? testsupport::Bytes(data + 1, data + size)
                                                   : g_clean_board.File(name));
    const testsupport::Bytes& now = after.File(name);
    if (Written(name) ? now.size() != before.size() : now != before) __builtin_trap();
  }
  return 0;
}
