#include "run/report_end.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/run_error.h"
#include "platform/signal_end.h"
#include "report/report_document.h"
#include "text/text_helpers.h"

namespace run {
namespace {

// The report's end is one per process on purpose, as the run-time error end
// and the signals that reach it are.
struct ReportEnd {
  report::RunReport* report = nullptr;
  bool wanted = false;  // DESKMAIL_REPORT names something
  std::string named;    // what it names, for the line that says it was not written
  platform::AtomicFile file;
  platform::ClockAnchor clock;
  std::atomic<bool> written{false};
};
ReportEnd g_end;

class FdSink : public report::ByteSink {
 public:
  explicit FdSink(platform::BufferedFdWriter& out) : out_(out) {}
  void Put(std::string_view bytes) override { out_.Put(bytes); }

 private:
  platform::BufferedFdWriter& out_;
};

// "Run report FILE not written: WHY", built without allocating.
void SayNotWritten(std::string_view why) {
  char line[512];
  std::size_t n = 0;
  const auto put = [&](std::string_view s) {
    const std::size_t room = sizeof line - 1 - n;
    const std::size_t k = s.size() < room ? s.size() : room;
    std::memcpy(line + n, s.data(), k);
    n += k;
  };
  put("Run report ");
  put(g_end.named);
  put(" not written: ");
  put(why);
  line[n++] = '\n';
  platform::SetExitNotice(std::string_view(line, n));
}

// The reason for errno: its text in an ordinary moment, its number in a
// signal handler (strerror may allocate there).
void SayErrno(int error, bool in_signal) {
  if (!in_signal) {
    SayNotWritten(std::strerror(error));
    return;
  }
  char digits[32] = "error ";
  const auto r = std::to_chars(digits + 6, digits + sizeof digits, error);
  SayNotWritten(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
}

// Writes the report once; the first caller of the run wins.
void WriteOnce(const platform::LocalDateTime& end, bool in_signal) {
  if (!g_end.wanted || g_end.report == nullptr || g_end.written.exchange(true)) return;
  if (!g_end.file.Prepared()) {
    SayNotWritten("not a file name");
    return;
  }
  const int fd = g_end.file.Create();
  if (fd < 0) {
    SayErrno(errno, in_signal);
    return;
  }
  platform::BufferedFdWriter out(fd);  // 64 KiB on the stack, even in the handler
  FdSink sink(out);
  report::WriteReportDocument(*g_end.report, end, sink);
  if (!out.Flush()) {
    const int error = out.Error();
    g_end.file.Discard(fd);
    SayErrno(error, in_signal);
    return;
  }
  if (!g_end.file.Commit(fd)) SayErrno(errno, in_signal);
}

void WriteInOrdinaryMoment() {
  const platform::SignalEndHeld held;
  WriteOnce(platform::CurrentClock().Now(), false);
}

void OnRunTimeError(int code, std::string_view dos_path) {
  if (g_end.report == nullptr) return;
  g_end.report->Outcome = report::RunOutcome::kRuntimeError;
  g_end.report->RunTimeErrorCode = code;
  g_end.report->RunTimeErrorFile = std::string(dos_path);
  WriteInOrdinaryMoment();
}

void OnEndSignal(int /*signal*/) {
  if (g_end.report == nullptr || g_end.written.load()) return;
  g_end.report->Outcome = report::RunOutcome::kInterrupted;
  WriteOnce(g_end.clock.Now(), true);
}

// The mode and /V as the option pass reads them, for a run that ends before
// its options are read (RA not set, no words).
void ReadModeWords(const std::vector<std::string>& words, report::RunReport& r) {
  for (const std::string& word : words) {
    const std::string u = text::UpperCase(word);
    if (u == "/R") r.ImportMode = true;
    if (u == "/V") r.CheckOnly = true;
  }
}

}  // namespace

void ArmRunReport(report::RunReport& r, const std::vector<std::string>& words) {
  ReadModeWords(words, r);
  char start[24];
  r.StartTime.assign(start, report::FormatIsoTime(platform::CurrentClock().Now(), start));
  const auto target = platform::GetEnv("DESKMAIL_REPORT");
  if (!target || target->empty()) return;
  g_end.report = &r;
  g_end.wanted = true;
  g_end.named = *target;
  g_end.file.Prepare(*target);
  g_end.clock.Anchor();
  platform::Cp437Glyph(0x80);  // builds the code page table now, not in a signal handler
  platform::SetRunTimeErrorReportHook(OnRunTimeError);
  platform::SetSignalEndReport(OnEndSignal);
  platform::InstallSignalEnd();
}

void WriteRunReport() {
  WriteInOrdinaryMoment();
}

}  // namespace run
