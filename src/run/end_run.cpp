/*
 * Ends the run: FailRun shows its message, then leaves through EndRun.
 */
#include "run/end_run.h"

#include <string>

#include "platform/run_error.h"
#include "run/report_end.h"
#include "screen/screen.h"

namespace run {

void EndRun(int exit_code) {
  // Logged before the windows close, so the picture still holds what they showed.
  screen::LogPicture("=== end " + std::to_string(exit_code));
  screen::CloseRunWindows();
  screen::Refresh();
  // Must come before ExitProcess, which does not return.
  WriteRunReport();
  platform::ExitProcess(exit_code);
}

void FailRun(int banner_row, std::string_view text, unsigned ms, int exit_code) {
  screen::Beep();
  screen::WriteCentred(screen::WindowId::kBanner, banner_row, screen::kAttrError, text);
  screen::Pause(ms);
  EndRun(exit_code);
}

}  // namespace run
