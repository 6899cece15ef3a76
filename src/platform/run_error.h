// The run-time error end: an input/output failure that nothing checks ends the
// process at once with the DOS error number as its exit code, after a line
// "Runtime error N" (plus the DOS path and what failed) on standard output.
// Windows stay as they are; the orderly end of the run does not happen.
#pragma once

#include <string_view>

namespace platform {

// Called just before the process ends on a run-time error, with the code and
// the DOS path of the file that failed (empty when none). The screen's hook
// logs its last picture and moves the terminal cursor below the 25 screen
// rows; the run's report hook, called first, records how the run ended.
using RunTimeErrorHook = void (*)(int code, std::string_view dos_path);
void SetRunTimeErrorHook(RunTimeErrorHook hook);
void SetRunTimeErrorReportHook(RunTimeErrorHook hook);

// Set while a change of files is under way that a run-time error must undo
// before the process ends (a posting into the message base); cleared when it
// is complete. An error inside the undo itself ends the process without a
// second undo.
using RunTimeErrorUndo = void (*)(void* context);
void SetRunTimeErrorUndo(RunTimeErrorUndo undo, void* context);
void ClearRunTimeErrorUndo();

[[noreturn]] void RunTimeError(int code, std::string_view dos_path, std::string_view what);

// The orderly end of the process: leaves the terminal as it found it and exits.
[[noreturn]] void ExitProcess(int code);

// Called by ExitProcess and RunTimeError before the process goes, so that the
// display can leave the terminal sane. Only one is kept.
using ExitHook = void (*)();
void SetExitHook(ExitHook hook);

// A line for standard error said as the process ends (by ExitProcess or
// RunTimeError), after the display has left the terminal, so that it stands
// below the screen. The last one set is kept, cut to 511 bytes; copying it
// allocates nothing, so a signal handler may set it and write it out with
// WriteExitNotice.
void SetExitNotice(std::string_view line);
void WriteExitNotice();

}  // namespace platform
