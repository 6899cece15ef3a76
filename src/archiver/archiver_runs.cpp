#include "archiver/archiver_runs.h"

#include <cstdint>
#include <string>

#include "archiver/child_runner.h"
#include "archiver/find_program.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/run_error.h"
#include "run/run_settings.h"
#include "screen/screen.h"

namespace archiver {
namespace {

using screen::WindowId;

constexpr std::string_view kPackProgram = "PKZIP.EXE";
constexpr std::string_view kUnpackProgram = "PKUNZIP.EXE";

// The child's output area: the compression window's interior less a margin
// of one cell on every side.
constexpr int kAreaLeft = 6;
constexpr int kAreaTop = 9;
constexpr int kAreaRight = 74;
constexpr int kAreaBottom = 19;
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

// Changes the current directory, or ends the program as an input/output
// failure.
void ChangeDirectoryOrEnd(const std::string& dos_dir) {
  const int code = platform::ChangeDirectory(dos_dir);
  if (code == platform::kDosOk) return;
  platform::RunTimeError(code, dos_dir, "cannot change into the directory");
}

// Runs the archiver inside the output area: true when it was started and
// ended with exit code 0.
bool RunArchiver(const std::string& program_path, const std::string& command_line) {
  const int started = RunWithSwap(program_path, command_line, kAreaLeft, kAreaTop, kAreaRight,
                                  kAreaBottom, kAreaAttr);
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

void PackQwkPacket(std::string_view target_dir, std::string_view packet_name) {
  screen::OpenWindow(WindowId::kCompression);
  PrepareSwap(kSwapFileName);
  // Looked up before the change into the target directory, and used as it
  // comes: a name found only in the current directory then fails to start.
  const FoundProgram found = FindProgram(kPackProgram);
  // The saved directory is the host's full path, drive included: changing
  // back to it puts back both the drive and its directory.
  const std::string saved_dir = platform::CurrentDirectory();
  if (!target_dir.empty()) ChangeDirectoryOrEnd(DirectoryToEnter(target_dir));

  const std::string command_line = " -esm " + std::string(packet_name) +
                                   ".QWK MESSAGES.DAT ???.NDX PERSONAL.NDX CONTROL.DAT " +
                                   run::Settings().RaValue;
  const bool ok = RunArchiver(found.path, command_line);
  ReleaseSwap();
  if (!ok) ReportFailure("  Compression failed!  ", kPackFailurePauseMs);

  if (!target_dir.empty()) ChangeDirectoryOrEnd(saved_dir);
  screen::CloseWindow(WindowId::kCompression);
}

bool UnpackReplyPacket(std::string_view rep_file_name) {
  screen::OpenWindow(WindowId::kCompression);
  PrepareSwap(kSwapFileName);
  const FoundProgram found =
      FindProgram(kUnpackProgram);  // not found: the bare name fails to start
  const std::string command_line = " -o " + std::string(rep_file_name) + " DM.WRK " +
                                   PacketBaseName(rep_file_name) + ".MSG ";
  const bool ok = RunArchiver(found.path, command_line);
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
