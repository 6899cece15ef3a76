#include "archiver/archiver_runs.h"

#include <cstdint>
#include <string>

#include "archiver/child_runner.h"
#include "archiver/find_program.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/run_error.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace archiver {
namespace {

using screen::WindowId;

constexpr std::string_view kPackProgram = "PKZIP.EXE";
constexpr std::string_view kUnpackProgram = "PKUNZIP.EXE";

// The child's output area: the compression window's interior less a margin
// of one cell on every side.
constexpr ScreenArea kOutputArea = {
    screen::kCompressionLayout.left + 1, screen::kCompressionLayout.top + 1,
    screen::kCompressionLayout.right - 1, screen::kCompressionLayout.bottom - 1};
constexpr std::uint8_t kAreaAttr = 0x4F;  // bright white on red

constexpr std::uint32_t kPackFailurePauseMs = 2000;
constexpr std::uint32_t kUnpackFailurePauseMs = 3000;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The directory to change into: the target without its final backslash,
// except that a root such as C:\ keeps it.
std::string DirectoryToEnter(std::string_view target) {
  std::string dir(target);
  if (dir.size() > 1 && IsSeparator(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
  return dir;
}

// A directory the archiver cannot run in ends the program as an
// input/output failure, as a failed change into it did.
void EnsureEnterable(const std::string& dos_dir) {
  std::string host_dir;
  const int code = platform::DirectoryForChild(dos_dir, host_dir);
  if (code != platform::kDosOk)
    platform::RunTimeError(code, dos_dir, "cannot change into the directory");
}

// Runs the archiver inside the output area, in work_dir (empty: the current
// directory): true when it was started and ended with exit code 0. An
// archiver the search did not find is not started at all: whatever bears its
// name in the current directory was passed over for a reason.
bool RunArchiver(const FoundProgram& program, const std::string& command_line,
                 std::string_view work_dir = {}) {
  if (!program.found) return false;
  const int started = RunWithSwap(program.path, command_line, work_dir, kOutputArea, kAreaAttr);
  return started == 0 && ChildExitCode() == 0;
}

void ReportFailure(std::string_view text, std::uint32_t pause_ms) {
  screen::ConsoleWrite("\x07");
  screen::ConsoleWriteLine(text);
  screen::Pause(pause_ms);
}

}  // namespace

std::string PacketBaseName(std::string_view file_name) {
  const std::size_t sep = file_name.find_last_of("\\/:");
  if (sep != std::string_view::npos) file_name.remove_prefix(sep + 1);
  return std::string(file_name.substr(0, file_name.find('.')));
}

bool PackQwkPacket(std::string_view target_dir, std::string_view packet_name,
                   std::string_view ra_value, bool extended_packet) {
  // Looked up before anything else, from the program's own current
  // directory, and run by the absolute path found: a file of the name in the
  // target directory is never run. Lines about candidates passed over go to
  // the status window, before the compression window covers it.
  const FoundProgram found = FindProgram(kPackProgram);
  screen::OpenWindow(WindowId::kCompression);
  PrepareSwap(kSwapFileName);
  const std::string work_dir = target_dir.empty() ? std::string() : DirectoryToEnter(target_dir);

  const std::string command_line =
      " -esm " + std::string(packet_name) + ".QWK MESSAGES.DAT ???.NDX PERSONAL.NDX CONTROL.DAT " +
      (extended_packet ? "TOREADER.EXT DOOR.ID " : "") + std::string(ra_value);
  if (!work_dir.empty()) EnsureEnterable(work_dir);
  const bool ok = RunArchiver(found, command_line, work_dir);
  ReleaseSwap();
  if (!ok) ReportFailure("  Compression failed!  ", kPackFailurePauseMs);
  screen::CloseWindow(WindowId::kCompression);
  return ok;
}

bool UnpackReplyPacket(std::string_view rep_file_name) {
  const FoundProgram found = FindProgram(kUnpackProgram);
  screen::OpenWindow(WindowId::kCompression);
  PrepareSwap(kSwapFileName);
  const std::string command_line =
      " -o " + std::string(rep_file_name) + " DM.WRK " + PacketBaseName(rep_file_name) + ".MSG ";
  const bool ok = RunArchiver(found, command_line);
  ReleaseSwap();
  if (!ok) {
    ReportFailure("  Decompression failed!  ", kUnpackFailurePauseMs);
    screen::CloseWindow(WindowId::kCompression);
    return false;
  }
  screen::CloseWindow(WindowId::kCompression);
  return true;
}

}  // namespace archiver
