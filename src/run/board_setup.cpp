#include "run/board_setup.h"

#include <string>

#include "board/area_files.h"
#include "board/board_files.h"
#include "board/region_lock.h"
#include "run/end_run.h"
#include "text/text_helpers.h"

namespace run {
namespace {

constexpr unsigned kSetUpPause = 2500;

// Reports a file that cannot be opened, and ends the run.
[[noreturn]] void ReportMissing(const std::string& dir, std::string_view file,
                                report::RunReport& run_report) {
  run_report.Outcome = report::RunOutcome::kSetUpFailed;
  run_report.MissingFile = dir + std::string(text::TrimBlanks(file));
  FailRun(7, " Unable to locate/open " + dir + std::string(file), kSetUpPause, kExitNormal);
}

void LoadUser(const std::string& name, const std::string& base, board::UserSession& u,
              report::RunReport& run_report) {
  board::FoundUser found;
  if (board::FindUser(base, name, found) != 0) ReportMissing(base, "USERS.BBS ", run_report);
  platform::TypedFile extension;
  if (board::OpenUserExtension(base, extension) != 0)
    ReportMissing(base, "USERSXI.BBS ", run_report);
  if (!found.found) {
    run_report.Outcome = report::RunOutcome::kUserNotFound;
    FailRun(8, " " + text::CapitaliseName(name) + " not found in user file. ", kSetUpPause,
            kExitNormal);
  }
  u.user = found.record;
  u.user_record_number = found.record_number;
  board::ReadUserExtension(extension, u.user.ExtensionIndex(), u.user_extension);
  if (board::ReadLastRead(base, u.user_record_number, u.last_read) != 0)
    ReportMissing(base, "LASTREAD.BBS ", run_report);
}

// The uploader is looked for as the export's user is, a deleted record never
// matching; whether he was found is the import's to run_report.
bool LoadUploader(const std::string& name, const std::string& base, board::UserSession& u,
                  report::RunReport& run_report) {
  board::FoundUser found;
  if (board::FindUser(base, name, found, board::DeletedUsers::kSkip) != 0)
    ReportMissing(base, "USERS.BBS ", run_report);
  if (!found.found) return false;
  u.user = found.record;
  u.user_record_number = found.record_number;
  return true;
}

}  // namespace

bool SetUpBoard(const RunSettings& s, board::BoardSession& b, board::UserSession& u,
                report::RunReport& run_report) {
  b.ra_directory = s.RaDirectory;
  b.ra_value = s.RaValue;
  if (board::LoadBoardConfig(s.RaDirectory, b.config) != 0)
    ReportMissing(s.RaDirectory, "CONFIG.RA ", run_report);
  run_report.BoardName = b.config.BoardName();
  const std::string base = b.config.MessageBasePath();
  bool have_user = false;
  if (!s.ImportMode) {
    LoadUser(s.CommandLineName, base, u, run_report);
    have_user = true;
  } else if (!s.Import.UploaderName.empty()) {
    have_user = LoadUploader(s.Import.UploaderName, base, u, run_report);
  }
  const std::string_view missing = board::OpenMessageBase(b, base);
  if (!missing.empty()) ReportMissing(base, std::string(missing) + " ", run_report);
  if (board::LoadAreaTable(s.RaDirectory, b.areas) != 0)
    ReportMissing(s.RaDirectory, "MESSAGES.RA", run_report);
  // A check-only run never takes the lock, so it does not probe it either:
  // the lock stays free for the nodes that post.
  if (!s.Import.CheckOnly && !s.Export.CheckOnly) board::ProbeLocking(b);
  return have_user;
}

}  // namespace run
