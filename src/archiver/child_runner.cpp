#include "archiver/child_runner.h"

#include <vector>

#include "archiver/output_area.h"
#include "platform/charset.h"
#include "platform/child_process.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "screen/screen.h"

namespace archiver {
namespace {

constexpr int kEndedBySignal = 1;  // the high byte DOS gave a child ended by the break key

// One child runs at a time in the one process, and its exit code is asked
// for after it ended, as of the system's own child call.
bool g_swap_prepared = false;
int g_child_exit_code = 0;

// The command line's words as host arguments: split at blanks, empty words
// (from leading or doubled blanks) dropped.
std::vector<std::string> Words(std::string_view command_line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < command_line.size()) {
    std::size_t end = command_line.find(' ', start);
    if (end == std::string_view::npos) end = command_line.size();
    if (end > start) {
      words.push_back(platform::Cp437ToHostName(command_line.substr(start, end - start)));
    }
    start = end + 1;
  }
  return words;
}

}  // namespace

bool PrepareSwap(std::string_view /*swap_file_name*/) {
  if (g_swap_prepared) return false;
  g_swap_prepared = true;
  return true;
}

void ReleaseSwap() {
  g_swap_prepared = false;
}

int RunWithSwap(std::string_view program_path, std::string_view command_line,
                std::string_view work_dir, const ScreenArea& area, std::uint8_t attr) {
  std::string host_work_dir;
  if (!work_dir.empty()) {
    const int code = platform::DirectoryForChild(work_dir, host_work_dir);
    if (code != 0) return code;
  }
  // The program is the file its path names from this process's own current
  // directory, run by its absolute path: never a name looked up again in the
  // child's directory, where anyone who may write there could have put a
  // file of that name. Nothing searches PATH here.
  const platform::HostPath host = platform::ResolveDosPath(program_path);
  if (host.error != 0) return host.error;
  const std::string run_path = platform::AbsoluteHostPath(host.path);

  std::vector<std::string> args = Words(command_line);
  args.insert(args.begin(), run_path);

  OutputArea output(area.left, area.top, area.right, area.bottom, attr);
  output.Draw({});  // the cursor stands inside the area from the start
  const platform::ChildOutcome outcome =
      platform::RunChild(run_path, args, host_work_dir, [&](std::string_view bytes) {
        output.Draw(bytes);
        screen::RefreshSoon();
      });
  screen::Refresh();
  switch (outcome.kind) {
    case platform::ChildOutcome::Kind::kNotStarted:
      return outcome.start_error;
    case platform::ChildOutcome::Kind::kExited:
      g_child_exit_code = outcome.exit_code & 0xFF;
      break;
    case platform::ChildOutcome::Kind::kSignalled:
      g_child_exit_code = (kEndedBySignal << 8) | (outcome.signal & 0xFF);
      break;
  }
  return 0;
}

int ChildExitCode() {
  return g_child_exit_code;
}

}  // namespace archiver
