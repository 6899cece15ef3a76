// The check-only export (/V) end to end: the run shows its scan as a real
// run would and leaves the board, the target directory and the current
// directory exactly as they were; a real run after it then exports what it
// showed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/directory_bytes.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadDirectoryBytes;
using testsupport::TempDir;

// What a run showed when it was over: the status window's lines and the
// banner's counter and result rows.
struct Shown {
  std::vector<std::string> status_lines;
  std::string counter, result, check_only_line;
};

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

class CheckOnlyExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(board_.path() + "/OUT");
    testsupport::WriteFile(cwd_ / "NOTES.TXT", "the sysop's own file\r\n");
  }

  // The board afresh: three new messages for Joe, one area he may not read.
  void WriteBoard() {
    testsupport::BoardSpec b;
    b.users = {{.name = "Sam Sysop", .security = 255},
               {.name = "Joe Blow", .security = 50, .selection_words = {1, 2, 5}}};
    b.areas = {{.number = 1, .name = "General"},
               {.number = 2, .name = "Chat"},
               {.number = 5, .name = "Elite", .read_security = 100}};
    b.messages = {{.area = 1, .number = 1, .text = "Read\r"},
                  {.area = 2, .number = 1, .to = "Joe Blow", .subject = "For you", .text = "Hi\r"},
                  {.area = 1, .number = 2, .to = "All", .text = "News\r"},
                  {.area = 5, .number = 1, .text = "Elite only\r"},
                  {.area = 2, .number = 2, .text = "More\r"}};
    b.last_reads = {{.user = 0}, {.user = 1, .last_read = {{1, 1}}}};
    testsupport::WriteBoard(b, board_.path() + "/");
  }

  // Runs an export in cwd_ and reads what it showed at its last pause.
  Shown Export(std::vector<std::string> words) {
    const std::string log = logs_ / ("run" + std::to_string(++runs_) + ".log");
    const auto r = testsupport::Run({testsupport::BinPath("deskmail"),
                                     words,
                                     {{"RA", board_.path()},
                                      {"DESKMAIL_DRIVE_Q", board_.path() + "/OUT"},
                                      {"DESKMAIL_NOPAUSE", "1"},
                                      {"DESKMAIL_SCREEN", "none"},
                                      {"DESKMAIL_SCREEN_LOG", log}},
                                     {},
                                     cwd_.path(),
                                     ""});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const auto pics = testsupport::ReadScreenLog(log);
    Shown shown;
    if (pics.size() < 2) {
      ADD_FAILURE() << "no screen";
      return shown;
    }
    const testsupport::Picture& p = pics[pics.size() - 2];  // the pause after the run
    EXPECT_EQ(p.head, "=== pause 1500");
    for (int row = 15; row <= 23; ++row) {
      const std::string line = Trimmed(p.Text(row, 5, 75));
      if (!line.empty()) shown.status_lines.push_back(line);
    }
    shown.counter = p.Text(8, 6, 27);
    shown.result = Trimmed(p.Text(9, 5, 75));
    shown.check_only_line = Trimmed(p.Text(2, 5, 75));
    return shown;
  }

  TempDir board_;  // the board, with the target directory OUT inside it
  TempDir cwd_;
  TempDir logs_;
  int runs_ = 0;
};

// An older packet and an area index left from an earlier run lie in the
// packet's directory: the check-only run neither renames nor erases them.
// The real run after it shows the same scan, apart from its own writing
// lines, and moves the older packet aside as always.
TEST_F(CheckOnlyExportTest, WritesNothingAndShowsWhatTheRunThenDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> target_words;
    std::string target_dir;
  };
  const Case cases[] = {
      {"/D:", {"/D:Q:\\"}, board_.path() + "/OUT"},
      {"current directory", {}, cwd_.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBoard();
    testsupport::WriteFile(c.target_dir + "/DESKMAIL.QWK", "older packet");
    testsupport::WriteFile(c.target_dir + "/001.NDX", "stale index");
    const auto board_before = ReadDirectoryBytes(board_.path());
    const auto cwd_before = ReadDirectoryBytes(cwd_.path());

    auto words = [&](std::vector<std::string> more) {
      more.insert(more.end(), c.target_words.begin(), c.target_words.end());
      return more;
    };
    const Shown checked = Export(words({"Joe", "Blow", "/V"}));

    EXPECT_EQ(ReadDirectoryBytes(board_.path()), board_before);
    EXPECT_EQ(ReadDirectoryBytes(cwd_.path()), cwd_before);
    EXPECT_EQ(checked.check_only_line, "Check-only run: nothing will be written");
    EXPECT_EQ(checked.counter, "Messages Exported    3");
    EXPECT_EQ(checked.result, "3 messages were exported.");

    const Shown real = Export(words({"Joe", "Blow"}));
    EXPECT_EQ(testsupport::ReadFile(c.target_dir + "/DESKMAIL.QW1"), "older packet");
    EXPECT_TRUE(fs::exists(c.target_dir + "/DESKMAIL.QWK"));
    EXPECT_EQ(real.check_only_line, "");
    EXPECT_EQ(real.counter, checked.counter);
    EXPECT_EQ(real.result, checked.result);
    std::vector<std::string> real_scan;
    for (const std::string& line : real.status_lines) {
      if (line.starts_with("Renaming ") || line == "Updating Pointers") continue;
      real_scan.push_back(line);
    }
    EXPECT_EQ(real_scan, checked.status_lines);
    for (const char* name : {"DESKMAIL.QWK", "DESKMAIL.QW1", "001.NDX"})
      fs::remove(c.target_dir + "/" + name);
  }
}

}  // namespace
