/*
 * Decides, write by write, whether a planned fault is due. The plan is read from the environment
 * at the first call of NextWriteFault and kept for the life of the process, so another variable
 * must be named before that call.
 */
#include "platform/write_fault.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "platform/host_file.h"

namespace platform {
namespace {

struct FaultPlan {
  std::uint64_t at = 0;  // 0: no fault
  WriteFault kind = WriteFault::kNone;
};

const char* plan_variable = "DESKMAIL_FAULT_WRITE";

// "12:term" gives write 12 and kTerm. A value with no leading digits, a count of 0 or an unknown
// suffix gives the empty plan, hence no fault.
FaultPlan ReadPlan() {
  const std::optional<std::string> value = GetEnv(plan_variable);
  if (!value || value->empty()) return {};
  std::size_t used = 0;
  std::uint64_t at = 0;
  while (used < value->size() && (*value)[used] >= '0' && (*value)[used] <= '9') {
    at = at * 10 + static_cast<std::uint64_t>((*value)[used] - '0');
    ++used;
  }
  if (used == 0 || at == 0) return {};
  const std::string rest = value->substr(used);
  if (rest.empty() || rest == ":kill") return {at, WriteFault::kKill};
  if (rest == ":term") return {at, WriteFault::kTerm};
  if (rest == ":full") return {at, WriteFault::kFull};
  return {};
}

}  // namespace

void ReadWriteFaultsFrom(const char* variable) {
  // Only the pointer is kept, so the string must live until the plan has been read.
  plan_variable = variable;
}

WriteFault NextWriteFault() {
  static const FaultPlan plan = ReadPlan();
  static std::uint64_t count = 0;
  if (plan.kind == WriteFault::kNone) return WriteFault::kNone;
  ++count;
  if (count < plan.at) return WriteFault::kNone;
  // With "3:kill" only write 3 is hit; with "3:full" write 3 and all after it are.
  if (plan.kind != WriteFault::kFull && count > plan.at) return WriteFault::kNone;
  return plan.kind;
}

void StopForWriteFault(WriteFault fault) {
  // raise() delivers to this very thread before it returns, so the handler
  // has run (or the default action ended the process) by the next line.
  if (fault == WriteFault::kTerm) std::raise(SIGTERM);
  HostKillProcess();
}

}  // namespace platform
