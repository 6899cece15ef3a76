// The run report at every end of the run (DESKMAIL_REPORT=FILE): the orderly
// end, a run-time error and an end signal each write the report as the run
// stands, once per run, put in place whole (platform/atomic_file.h). Nothing
// is written when the variable is unset or empty; a report that cannot be
// written is said on standard error as the process ends and changes neither
// the exit code nor the screen.
//
// At an end signal the handler writes the report itself. It can, because all
// it needs is ready beforehand: the file's path and the clock are prepared
// here, the code page table is built, and the document writer allocates
// nothing and takes no lock. The report object is only read; a signal that
// lands while the export or the import is adding an entry may see that entry
// half made, which can spoil that one entry of the document but never the
// board's files.
#pragma once

#include <string>
#include <vector>

#include "report/run_report.h"

namespace run {

// Takes the run's report (kept until the process ends), fills in the start
// time and what the words say (the mode, /V), and, when DESKMAIL_REPORT
// names a file, installs the report's hooks for a run-time error and an end
// signal.
void ArmRunReport(report::RunReport& report, const std::vector<std::string>& words);

// Writes the report as it stands, at the orderly end; only the first write of
// a run happens.
void WriteRunReport();

}  // namespace run
