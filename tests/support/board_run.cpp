#include "support/board_run.h"

namespace testsupport {

ProgramRun BoardRun(const std::string& board_dir, const std::string& q_dir,
                    const std::string& screen_log, std::vector<std::string> args) {
  return {BinPath("deskmail"),
          std::move(args),
          {{"RA", board_dir},
           {"DESKMAIL_DRIVE_Q", q_dir},
           {"DESKMAIL_NOPAUSE", "1"},
           {"DESKMAIL_SCREEN", "none"},
           {"DESKMAIL_SCREEN_LOG", screen_log}},
          {},
          board_dir,
          ""};
}

}  // namespace testsupport
