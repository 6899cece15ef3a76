// The Windows half of child programs: CreateProcessW with a command line
// quoted by the Windows rules, standard output and error on one pipe, the
// program's standard input passed on, and only the pipe's handles inherited.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/child_process.h"
#include "platform/dos_error.h"
#include "platform/windows_command_line.h"
#include "platform/windows_host.h"

namespace platform {
namespace {

// How long to wait for the child to end while its pipe is empty.
constexpr DWORD kPollMs = 50;
// Once the child has ended, at most this much more is read: what it left in
// the pipe, not what a grandchild keeps writing.
constexpr std::size_t kDrainLimit = 1024 * 1024;

int StartError(DWORD err) {
  switch (err) {
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return kDosInvalidFormat;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kDosNotEnoughMemory;
    default:
      return DosErrorFromWin32(err);
  }
}

// Ctrl-C and Ctrl-Break reach every program on the console: while a child
// runs, this program takes them as handled, so they end only the child, as
// the break key did on DOS. (A handler, not the ignore flag, which the child
// would inherit.)
BOOL WINAPI OnlyTheChildBreaks(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

class ChildBreaks {
 public:
  ChildBreaks() { ::SetConsoleCtrlHandler(OnlyTheChildBreaks, TRUE); }
  ~ChildBreaks() { ::SetConsoleCtrlHandler(OnlyTheChildBreaks, FALSE); }
  ChildBreaks(const ChildBreaks&) = delete;
  ChildBreaks& operator=(const ChildBreaks&) = delete;
};

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : h_(h) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void Close() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// Hands output on with each line feed that has no carriage return before
// it given one: a Windows program ends its lines with both already.
class Delivery {
 public:
  explicit Delivery(const ChildOutput& on_output) : on_output_(on_output) {}
  void operator()(const char* bytes, std::size_t length) {
    if (!on_output_) return;
    std::string piece;
    piece.reserve(length + length / 8);
    for (std::size_t i = 0; i < length; ++i) {
      if (bytes[i] == '\n' && last_ != '\r') piece += '\r';
      piece += bytes[i];
      last_ = bytes[i];
    }
    on_output_(piece);
  }

 private:
  const ChildOutput& on_output_;
  char last_ = '\0';
};

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What the pipe holds now: false when every writer is gone.
bool Available(HANDLE pipe, DWORD& bytes) {
  bytes = 0;
  return ::PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr) != 0;
}

std::size_t ReadAvailable(HANDLE pipe, DWORD available, Delivery& deliver) {
  char buf[4096];
  DWORD n = 0;
  const DWORD wanted = std::min<DWORD>(available, sizeof buf);
  if (!::ReadFile(pipe, buf, wanted, &n, nullptr) || n == 0) return 0;
  deliver(buf, n);
  return n;
}

}  // namespace

ChildOutcome RunChild(const std::string& host_path, const std::vector<std::string>& args,
                      const std::string& work_dir, const ChildOutput& on_output) {
  ChildOutcome outcome;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  OwnedHandle read_end;
  OwnedHandle write_end;
  if (!::CreatePipe(read_end.out(), write_end.out(), &inherit, 0)) {
    outcome.start_error = StartError(::GetLastError());
    return outcome;
  }
  ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  // The child reads what this program would read, through a handle of its
  // own that it may inherit.
  OwnedHandle child_input;
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input != nullptr && input != INVALID_HANDLE_VALUE) {
    ::DuplicateHandle(::GetCurrentProcess(), input, ::GetCurrentProcess(), child_input.out(), 0,
                      TRUE, DUPLICATE_SAME_ACCESS);
  }

  // Only the pipe and the input are inherited, never a file this program
  // has open.
  std::vector<HANDLE> inherited{write_end.get()};
  if (child_input.get() != nullptr) inherited.push_back(child_input.get());
  SIZE_T list_size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  const bool have_list =
      ::InitializeProcThreadAttributeList(list, 1, 0, &list_size) &&
      ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = child_input.get();
  si.StartupInfo.hStdOutput = write_end.get();
  si.StartupInfo.hStdError = write_end.get();
  if (have_list) si.lpAttributeList = list;

  std::wstring command =
      WideFromUtf8(WindowsCommandLine(args.empty() ? std::vector<std::string>{host_path} : args));
  command.push_back(L'\0');
  const std::wstring program = WidePath(host_path);
  const std::wstring directory = WidePath(work_dir);
  PROCESS_INFORMATION pi{};
  ChildBreaks breaks;
  const BOOL started =
      ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                       have_list ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr,
                       work_dir.empty() ? nullptr : directory.c_str(), &si.StartupInfo, &pi);
  DWORD start_error = started ? 0 : ::GetLastError();
  // A directory is no program: refused, as Windows says (access denied)
  // and wine does not (it says invalid handle).
  if (!started && IsDirectory(program)) start_error = ERROR_ACCESS_DENIED;
  if (have_list) ::DeleteProcThreadAttributeList(list);
  // The child has its own copies now; the pipe ends when the child's end.
  write_end.Close();
  child_input.Close();
  if (!started) {
    outcome.start_error = StartError(start_error);
    return outcome;
  }
  const OwnedHandle process(pi.hProcess);
  ::CloseHandle(pi.hThread);

  Delivery deliver(on_output);
  for (;;) {
    DWORD available = 0;
    if (!Available(read_end.get(), available)) {
      // Every writer gone: nothing more can come.
      ::WaitForSingleObject(process.get(), INFINITE);
      break;
    }
    if (available > 0) {
      ReadAvailable(read_end.get(), available, deliver);
      continue;
    }
    if (::WaitForSingleObject(process.get(), kPollMs) == WAIT_OBJECT_0) {
      // What it left in the pipe, without waiting for a grandchild.
      std::size_t total = 0;
      while (total < kDrainLimit && Available(read_end.get(), available) && available > 0) {
        const std::size_t n = ReadAvailable(read_end.get(), available, deliver);
        if (n == 0) break;
        total += n;
      }
      break;
    }
  }
  DWORD code = 255;
  if (!::GetExitCodeProcess(process.get(), &code)) code = 255;
  if (code > 0xFF) {
    // An exception status (0xC0000005, the Ctrl-C end 0xC000013A): the
    // child was ended, as by a signal elsewhere; its low byte alone could
    // read as success.
    outcome.kind = ChildOutcome::Kind::kSignalled;
    outcome.signal = static_cast<int>(code & 0xFF);
    return outcome;
  }
  outcome.kind = ChildOutcome::Kind::kExited;
  outcome.exit_code = static_cast<int>(code);
  return outcome;
}

}  // namespace platform
