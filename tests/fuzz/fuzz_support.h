// What the fuzz targets share: a sandbox directory that each input starts
// from afresh, the screen model without a display, no pauses, and the
// program's ends (a run-time error, an orderly exit) turned into an
// exception that the target catches.
//
// A run-time error or an orderly end is how the program meets a board file
// it cannot use (a read past the end is error 100) and is not a fault; but
// it ends the process, which libFuzzer would count as a crash. The hooks of
// the run-time error end throw RunEnded instead, from the point where the
// process would have ended, so the stack unwinds back into the target and the
// next input is tried. Only a sanitizer report, a hang or a broken invariant
// that the target checks is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "boardwriter/board_writer.h"

namespace fuzzing {

struct RunEnded {
  int code;  // the run-time error's code, or -1 for an orderly end
};

// Sets up the process once: the hooks that throw RunEnded, DESKMAIL_NOPAUSE,
// a clock that never sleeps, standard output to /dev/null (the program's
// progress lines would only slow the fuzzing), no archiver to be found.
void SetUpProcess();

// The screen model without a display, started and with the run windows
// open, as at the start of a run.
void FreshScreen();

// A new directory under the system's temporary directory; host path ending
// in "/". Removed with everything in it when the process exits normally (at
// the end of its time); one that ends on a finding leaves it to look at.
std::string MakeSandbox(const std::string& what);

// The plain files of a directory, to put it back as it was before an input.
class DirectorySnapshot {
 public:
  void Take(const std::string& dir);  // dir ends in "/"
  // Writes every file back and removes what else is there.
  void Restore() const;
  const testsupport::Bytes& File(const std::string& name) const { return files_.at(name); }

 private:
  std::string dir_;
  std::map<std::string, testsupport::Bytes> files_;
};

// A whole file in large reads (empty when it cannot be read), and a whole
// file written in one call, replacing what was there.
testsupport::Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

// Removes everything in dir (ending in "/").
void EmptyDirectory(const std::string& dir);

// Whether the file's size is a whole number of records.
bool WholeRecords(const std::string& path, std::size_t record_size);

}  // namespace fuzzing
