// A sandbox for running archivers from unit tests: a fresh temporary tree
// with the test's own current directory, PATH directory and "own" program
// directory; the screen model with the run windows open; and a fake clock
// that records every pause together with what the compression window showed
// at that moment. Everything is put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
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

  // A script that records its arguments, one a line, into root/args.txt and
  // its working directory into root/pwd.txt, then runs tail.
  std::string RecorderBody(const std::string& tail = "exit 0") const;
  std::vector<std::string> RecordedArgs() const;
  std::string RecordedPwd() const;

  const std::vector<RecordedPause>& Pauses() const;

 private:
  TempDir root_;
  std::string saved_cwd_;
  std::optional<ScopedEnv> path_env_;
  std::optional<ScopedEnv> nopause_env_;
};

}  // namespace testsupport
