#include "platform/run_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/charset.h"
#include "platform/host_terminal.h"

namespace platform {
namespace {

// The run-time error end is one per process on purpose: it ends the process
// from wherever the failure happens, so its hooks (the screen's last
// picture, the terminal put back) are installed once at start-up.
RunTimeErrorHook g_error_hook = nullptr;
ExitHook g_exit_hook = nullptr;
RunTimeErrorUndo g_undo = nullptr;
void* g_undo_context = nullptr;

}  // namespace

void SetRunTimeErrorHook(RunTimeErrorHook hook) {
  g_error_hook = hook;
}
void SetExitHook(ExitHook hook) {
  g_exit_hook = hook;
}

void SetRunTimeErrorUndo(RunTimeErrorUndo undo, void* context) {
  g_undo = undo;
  g_undo_context = context;
}
void ClearRunTimeErrorUndo() {
  g_undo = nullptr;
  g_undo_context = nullptr;
}

void RunTimeError(int code, std::string_view dos_path, std::string_view what) {
  if (g_undo != nullptr) {
    const RunTimeErrorUndo undo = g_undo;
    void* const context = g_undo_context;
    ClearRunTimeErrorUndo();  // a failure inside the undo ends the run as it stands
    undo(context);
  }
  if (g_error_hook != nullptr) g_error_hook(code);
  if (g_exit_hook != nullptr) g_exit_hook();
  std::string line = "Runtime error " + std::to_string(code);
  if (!dos_path.empty()) line += " " + Cp437ToHostName(dos_path);
  if (!what.empty()) line += ": " + std::string(what);
  line += "\n";
  std::fflush(stdout);
  // One write, so the line is never interleaved with the display's output.
  WriteToStandardOutput(line);
  std::_Exit(code);
}

void ExitProcess(int code) {
  if (g_exit_hook != nullptr) g_exit_hook();
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace platform
