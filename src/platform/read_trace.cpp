#include "platform/read_trace.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/dos_error.h"
#include "platform/environment.h"

namespace platform {
namespace {

struct Trace {
  bool on = false;
  HostFile out = kNoHostFile;
  std::mutex mutex;
  std::map<HostFile, std::string> paths;  // the open files being traced
};

Trace& TheTrace() {
  static Trace* trace = [] {
    auto* t = new Trace;  // never destroyed: reads may come during the exit
    const std::optional<std::string> path = GetEnv("DESKMAIL_TRACE_READS");
    if (path && !path->empty()) {
      std::uint64_t size = 0;
      t->on = HostOpenOutput(*path, true, t->out, size) == kDosOk;
    }
    return t;
  }();
  return *trace;
}

}  // namespace

void TraceOpened(HostFile file, const std::string& host_path) {
  Trace& trace = TheTrace();
  if (!trace.on) return;
  const std::lock_guard<std::mutex> hold(trace.mutex);
  trace.paths[file] = host_path;
}

void TraceClosed(HostFile file) {
  Trace& trace = TheTrace();
  if (!trace.on) return;
  const std::lock_guard<std::mutex> hold(trace.mutex);
  trace.paths.erase(file);
}

void TraceRead(HostFile file, std::uint64_t offset, std::size_t length) {
  Trace& trace = TheTrace();
  if (!trace.on) return;
  const std::lock_guard<std::mutex> hold(trace.mutex);
  const auto it = trace.paths.find(file);
  if (it == trace.paths.end()) return;
  // Each line is written at once, in one write to the end of the file: a
  // run that ends by a run-time error (which skips every clean-up) or by a
  // kill still leaves every read it made in the trace.
  const std::string line =
      std::to_string(offset) + " " + std::to_string(length) + " " + it->second + "\n";
  HostWrite(trace.out, line.data(), line.size());
}

}  // namespace platform
