#include "platform/run_error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/charset.h"
#include "platform/host_terminal.h"

namespace platform {
namespace {

// The run-time error end is one per process on purpose: it ends the process
// from wherever the failure happens, so its hooks (the screen's last
// picture, the terminal put back) are installed once at start-up.
RunTimeErrorHook g_error_hook = nullptr;
RunTimeErrorHook g_report_hook = nullptr;
ExitHook g_exit_hook = nullptr;
RunTimeErrorUndo g_undo = nullptr;
void* g_undo_context = nullptr;
char g_notice[512];
std::size_t g_notice_size = 0;

}  // namespace

void SetRunTimeErrorHook(RunTimeErrorHook hook) {
  g_error_hook = hook;
}
void SetRunTimeErrorReportHook(RunTimeErrorHook hook) {
  g_report_hook = hook;
}
void SetExitHook(ExitHook hook) {
  g_exit_hook = hook;
}

void SetExitNotice(std::string_view line) {
  g_notice_size = std::min(line.size(), sizeof g_notice);
  std::memcpy(g_notice, line.data(), g_notice_size);
}

void WriteExitNotice() {
  if (g_notice_size == 0) return;
  WriteToStandardError(std::string_view(g_notice, g_notice_size));
  g_notice_size = 0;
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
  if (g_report_hook != nullptr) g_report_hook(code, dos_path);
  if (g_error_hook != nullptr) g_error_hook(code, dos_path);
  if (g_exit_hook != nullptr) g_exit_hook();
  std::string line = "Runtime error " + std::to_string(code);
  if (!dos_path.empty()) line += " " + Cp437ToHostName(dos_path);
  if (!what.empty()) line += ": " + std::string(what);
  line += "\n";
  std::fflush(stdout);
  // One write, so the line is never interleaved with the display's output.
  WriteToStandardOutput(line);
  WriteExitNotice();
  std::_Exit(code);
}

void ExitProcess(int code) {
  if (g_exit_hook != nullptr) g_exit_hook();
  std::fflush(stdout);
  WriteExitNotice();
  std::exit(code);
}

}  // namespace platform
