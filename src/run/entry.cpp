/*
 * Drives one run from the command words to the exit of the process. RunProgram fills a RunSettings
 * step by step, passes it to SetUpBoard, and then calls the import or the export with the sessions
 * that were set up. A run report goes along the whole way, and each early end sets its outcome
 * before calling EndRun or FailRun, because EndRun is what writes it.
 */
#include "run/entry.h"

#include "board/board_session.h"
#include "export/export_run.h"
#include "import/import_run.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "report/run_report.h"
#include "run/board_setup.h"
#include "run/command_line.h"
#include "run/end_run.h"
#include "run/report_end.h"
#include "run/run_settings.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace run {
namespace {

using screen::WindowId;

constexpr std::uint8_t kAttrRaMessage = 0x1E;

// Returns only when RA holds something; otherwise it shows the error and ends the run with exit
// code 1.
void CheckRaVariable(RunSettings& s, report::RunReport& run_report) {
  const auto ra = platform::GetEnv("RA");
  if (!ra || ra->empty()) {
    run_report.Outcome = report::RunOutcome::kSetUpFailed;
    screen::Beep();
    screen::WriteCentred(WindowId::kBanner, 2, kAttrRaMessage,
                         "ERROR: The RA environment variable is not set!");
    screen::WriteCentred(WindowId::kBanner, 4, kAttrRaMessage,
                         "Set it and try again - Aborting...");
    screen::Pause(3500);
    EndRun(kExitFailure);
  }
  s.RaValue = text::Cut(*ra, 255);
  // Still without a sure final backslash; RunProgram adds that once the options are read, while
  // RaValue stays as it is.
  s.RaDirectory = s.RaValue;
}

// The user the report names: the export's as the screens name him, the
// import's uploader as typed (empty when none is named).
std::string ReportedUser(const RunSettings& s) {
  if (s.ImportMode) return s.Import.UploaderName;
  // Trimmed because an option in front of the name leaves a leading blank in it.
  return text::CapitaliseName(text::TrimBlanks(s.CommandLineName));
}

}  // namespace

void ShowUsage() {
  screen::Beep();
  screen::WriteCentred(WindowId::kBanner, 3, screen::kAttrTitleLine,
                       "DESKMAIL <User Name> [/D:target dir] [/N:packet name] [/NU] [/NS]");
  screen::WriteCentred(WindowId::kBanner, 5, 0x1D, "OR");
  screen::WriteCentred(WindowId::kBanner, 7, screen::kAttrTitleLine,
                       "DESKMAIL /R /F:<REPname> [/K] [/H] [/L] [/S] [/E]");
  screen::WriteAt(WindowId::kStatus, 1, 2, screen::kAttrTitleLine, "Examples:");
  screen::WriteAt(WindowId::kStatus, 3, 2, screen::kAttrTitleLine,
                  "  DESKMAIL Joe Blow /D:C:\\TMP /N:MYPACKET /NU /NS");
  screen::WriteAt(WindowId::kStatus, 5, 2, screen::kAttrTitleLine,
                  "  DESKMAIL /R /F:C:\\QWK\\NORTHBBS.REP /K /S");
  screen::WriteCentred(WindowId::kStatus, 8, 0x17, "Press Any Key");
  // Holds the usage text on the screen, since the caller ends the run next and that clears it.
  screen::WaitForKey();
}

void RunProgram(const std::vector<std::string>& words) {
  // Lives until the process ends: every end of the run writes it.
  report::RunReport run_report;
  // Armed before the first step that can end the run, so that a missing RA is reported too.
  ArmRunReport(run_report, words);
  screen::StartScreen();
  screen::OpenRunWindows();
  RunSettings s;
  CheckRaVariable(s, run_report);
  // Comes after the RA check, so a run with no words and no RA shows the RA error and not the
  // usage.
  if (words.empty()) {
    run_report.Outcome = report::RunOutcome::kUsage;
    ShowUsage();
    EndRun(kExitFailure);
  }
  s.Words = words;
  // On false, RepFileName already holds the name that was not found, which the report and the
  // message both use.
  if (!ApplyOptions(words, s)) {
    run_report.Outcome = report::RunOutcome::kSetUpFailed;
    run_report.MissingFile = s.Import.RepFileName;
    FailRun(7, " Unable to locate/open " + s.Import.RepFileName, 3000, kExitFailure);
  }
  s.Export = exporter::ReadExportOptions(words);
  s.CommandLineName = BuildCommandLineName(words, s.ImportMode);
  // In an import the same words name the user whose upload the packet is.
  if (s.ImportMode) s.Import.UploaderName = text::TrimBlanks(BuildCommandLineName(words, false));
  s.RaDirectory = text::Cut(
      platform::WithFinalBackslash(s.RaDirectory, platform::SeparatorsAtEnd::kBackslash), 255);
  // These fields are filled in before SetUpBoard, which may end the run and have the report
  // written as it stands.
  run_report.ImportMode = s.ImportMode;
  run_report.CheckOnly = s.ImportMode ? s.Import.CheckOnly : s.Export.CheckOnly;
  run_report.User = ReportedUser(s);
  if (s.ImportMode) run_report.Import.PacketPath = s.Import.RepFileName;
  board::BoardSession board;
  board::UserSession user;
  // False only in an import, whose uploader was not named or not found; the import then gets a
  // null user. An export without its user never returns from here.
  const bool have_user = SetUpBoard(s, board, user, run_report);
  if (s.ImportMode)
    importer::ImportReplies(s.Import, board, have_user ? &user : nullptr, run_report);
  else
    exporter::RunExport(s.Export, s.CommandLineName, board, user, run_report);
  // Closed ahead of the pause, so the message base is not kept open while the last screen is
  // shown.
  board::CloseMessageBase(board);
  screen::Pause(1500);
  EndRun(kExitNormal);
}

}  // namespace run
