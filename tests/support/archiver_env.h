// A sandbox for running archivers from unit tests: a fresh temporary tree
// with the test's own current directory, PATH directory and "own" program
// directory; the screen model with the run windows open; and a fake clock
// that records every pause together with what the compression window showed
// at that moment. Everything is put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "support/fake_program.h"
#include "support/run_program.h"

namespace testsupport {

// Sets an environment variable (nullopt: unsets it) until the object goes.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

struct RecordedPause {
  std::uint32_t ms;
  std::string compression_text;  // the window's interior rows, joined by '\n'
};

// Writes an executable shell script: "#!/bin/sh", then body.
void WriteScript(const std::string& path, const std::string& body);

// A host path's text as the host reads it: as it is on POSIX; on Windows,
// whose paths take either separator and whose names are case-blind, with
// '/' for every separator and in lower case.
std::string HostPathText(std::string path);
// Whether two host paths are written the same as the host reads them: the
// very same text on POSIX, the same HostPathText of the paths made normal on
// Windows.
bool SameHostPath(const std::string& a, const std::string& b);

// The text of screen row cells from..to (1-based, inclusive).
std::string ScreenText(int row, int from, int to);
// The whole screen model, cell by cell.
platform::CellGrid ScreenCells();

class ArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Directories of the sandbox (host paths, all existing and empty at start).
  std::string Cwd() const { return root_ / "cwd"; }
  std::string PathDir() const { return root_ / "path"; }
  std::string OwnDir() const { return root_ / "own"; }
  std::string Root() const { return root_.path(); }

  // A fake program's plan that records its arguments, one a line, into
  // root/args.txt and its working directory into root/pwd.txt, then exits 0.
  std::vector<FakeStep> RecorderPlan() const;
  std::vector<std::string> RecordedArgs() const;
  std::string RecordedPwd() const;

  const std::vector<RecordedPause>& Pauses() const;

  // Plants a candidate pkzip.exe with plant in the current directory, then
  // in the program's own, each in turn: the search for PKZIP.EXE passes over
  // it with the status line "CANDIDATE LINE" and finds PathDir()/PKZIP.EXE,
  // which the test has written. The candidate is removed after.
  void ExpectPassedOver(const std::function<void(const std::string& candidate)>& plant,
                        const std::string& line) const;
  // Expects one pause since there were pauses_before: the failure's, of
  // pause_ms, with text shown in the compression window, which has closed
  // since; and this process's current directory what it was at the start.
  void ExpectFailureReported(std::size_t pauses_before, const std::string& text,
                             std::uint32_t pause_ms) const;

 private:
  TempDir root_;
  std::string saved_cwd_;
  std::optional<ScopedEnv> path_env_;
  std::optional<ScopedEnv> nopause_env_;
};

}  // namespace testsupport
