// A test hook on the program's own writes to files: with DESKMAIL_FAULT_WRITE
// set to N, the Nth write is not made as asked. "N" (or "N:kill") writes the
// first half of that write's bytes and then ends the process at once, as a
// kill or a power cut would; "N:term" writes the same half and then sends the
// process an interruption (SIGTERM), to which it reacts as it would to one
// from outside (it is killed after, should it live on); "N:full" fails that write and every later
// one as a full disk would, so the run ends with its run-time error (a write over bytes a file
// already has still succeeds, as on a full disk). Writes are counted from 1 over every typed file
// and output file of the process.
//
// The hook can only end a run early: it never writes anything of its own,
// and without the variable (or with anything but a number above 0) every
// write is made as asked. The companion archivers read their own variable,
// so that a run of the program can stop the archiver it starts.
#pragma once

#include <cstddef>

namespace platform {

enum class WriteFault { kNone, kKill, kTerm, kFull };

// The variable the plan is read from, DESKMAIL_FAULT_WRITE unless a program
// names another before its first write.
void ReadWriteFaultsFrom(const char* variable);

// Counts one write about to be made and says what the hook wants of it.
WriteFault NextWriteFault();

// Whether the write is cut to its first half and the process stopped after it.
inline bool StopsTheRun(WriteFault fault) {
  return fault == WriteFault::kKill || fault == WriteFault::kTerm;
}

// Ends the process as the fault says: at once, without any clean-up of its
// own (kill), or by its reaction to an interruption (term).
[[noreturn]] void StopForWriteFault(WriteFault fault);

}  // namespace platform
