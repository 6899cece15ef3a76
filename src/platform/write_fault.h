// A test hook on the program's own writes to files: with DESKMAIL_FAULT_WRITE
// set to N, the Nth write is not made as asked. "N" (or "N:kill") writes the
// first half of that write's bytes and then ends the process at once, as a
// kill or a power cut would; "N:full" fails that write and every later one as
// a full disk would, so the run ends with its run-time error (a write over
// bytes a file already has still succeeds, as on a full disk). Writes are
// counted from 1 over every typed file and output file of the process.
//
// The hook can only end a run early: it never writes anything of its own,
// and without the variable (or with anything but a number above 0) every
// write is made as asked.
#pragma once

#include <cstddef>

namespace platform {

enum class WriteFault { kNone, kKill, kFull };

// Counts one write about to be made and says what the hook wants of it.
WriteFault NextWriteFault();

// Ends the process at once, without any clean-up of its own.
[[noreturn]] void KillForWriteFault();

}  // namespace platform
