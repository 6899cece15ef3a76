// The run report as one JSON document (its fields in docs/run-report.md):
// the run's own fields, then the export's or the import's part. Allocates
// nothing, so the end of a run by a signal can write it too.
#pragma once

#include <string_view>

#include "platform/clock.h"
#include "report/json_writer.h"
#include "report/run_report.h"

namespace report {

// The program's version, as the build names it.
std::string_view ProgramVersion();

// The machine word of an outcome ("ok", "nothing-new", ...).
std::string_view OutcomeWord(RunOutcome outcome);
std::string_view VerdictWord(ReplyVerdict verdict);

// ISO 8601 local time without a zone: "1993-03-07T14:05:00". out must hold
// at least 20 characters; the length written is returned.
std::size_t FormatIsoTime(const platform::LocalDateTime& t, char* out);

void WriteReportDocument(const RunReport& report, const platform::LocalDateTime& end,
                         ByteSink& out);

}  // namespace report
