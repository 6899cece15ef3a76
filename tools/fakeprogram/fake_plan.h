// The plan of a fake program: what a stand-in for an archiver does when a
// test runs it, carried at the end of the program file itself, so that one
// built program serves as every fake and no script interpreter is needed
// (Windows has no /bin/sh).
//
// The file is the built program, then the plan text, then its length (8
// bytes, little-endian), then the 8 bytes "FAKEPLAN". The plan holds one step
// a line, its words separated by tabs; "$1" to "$9" as a whole word stand
// for the program's arguments:
//   args FILE      writes the arguments into FILE, one a line
//   pwd FILE       writes the working directory (links resolved) into FILE
//   out TEXT       writes TEXT to standard output (\n \r \t \\ \xHH escapes)
//   err TEXT       writes TEXT to standard error (the same escapes)
//   write FILE BYTES
//                  makes FILE hold BYTES (the escapes of out)
//   touch FILE     makes FILE an empty file
//   copy SRC DST   writes SRC's bytes into DST
//   run PROGRAM WORDS...
//                  runs PROGRAM with the words ("$@" as a whole word stands
//                  for all the arguments, "$N@" for those from the Nth on)
//                  and waits; its exit code, when not 0, ends the fake with it
//   patch FILE OFFSET BYTES
//                  overwrites FILE's bytes from OFFSET (decimal) with BYTES
//                  (the escapes of out), the rest kept
//   truncate FILE SIZE
//                  cuts or lengthens FILE to SIZE bytes
//   exit N         ends with exit code N (the plan's end exits 0)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fakeprogram {

inline constexpr std::string_view kPlanMagic = "FAKEPLAN";

// The plan carried at the end of the program file's bytes; nullopt when
// there is none.
std::optional<std::string> PlanOf(const std::string& program_bytes);

// TEXT with its escapes read.
std::string Unescape(std::string_view text);

// Runs the plan with the program's arguments; gives the exit code.
int RunPlan(std::string_view plan, const std::vector<std::string>& args);

}  // namespace fakeprogram
