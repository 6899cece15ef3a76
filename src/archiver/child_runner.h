// Running an archiver as a child program with its console output drawn into
// an area of the screen.
//
// The swap calls stand where the program moved its own memory out of the way
// of the child; on the host nothing needs moving, so no swap file is ever
// made, but the calls keep their order and their answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace archiver {

inline constexpr std::string_view kSwapFileName = "DESKMAIL.SWP";

// True when newly prepared; does nothing and answers false when already
// prepared and not yet released.
bool PrepareSwap(std::string_view swap_file_name);
void ReleaseSwap();

// Screen columns and rows, 1-based and inclusive.
struct ScreenArea {
  int left, top, right, bottom;
};

// Runs the program (a path as FindProgram gives it) with the command line's
// words, split at blanks, as its arguments, in the directory work_dir (a DOS
// path; empty: the current one, which never changes). The program path is
// taken from this process's current directory and run by its absolute path,
// whatever work_dir is. Every byte the
// child writes is drawn into the area in attr. Returns 0 when the program was
// started and has ended, else the DOS error code for why it could not be
// started (2 when it does not exist, 5 when it may not be run, 3 when
// work_dir does not exist, ...).
int RunWithSwap(std::string_view program_path, std::string_view command_line,
                std::string_view work_dir, const ScreenArea& area, std::uint8_t attr);

// The exit code word of the child that ended last: the low byte its own exit
// code, the high byte how it ended (0 normally; 1 ended by a signal, as by
// the break key). Anything but 0 is a failed run.
int ChildExitCode();

}  // namespace archiver
