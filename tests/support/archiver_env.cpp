#include "support/archiver_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "archiver/find_program.h"
#include "platform/clock.h"
#include "screen/screen.h"
#include "screen/windows.h"

namespace testsupport {
namespace {

class RecordingClock : public platform::Clock {
 public:
  platform::LocalDateTime Now() override { return {2024, 1, 2, 3, 4, 5}; }
  void SleepMs(std::uint32_t ms) override {
    const screen::WindowLayout& l = screen::kCompressionLayout;
    std::string text;
    for (int row = l.top; row <= l.bottom; ++row) {
      if (row > l.top) text += '\n';
      text += ScreenText(row, l.left, l.right);
    }
    pauses.push_back({ms, text});
  }
  std::vector<RecordedPause> pauses;
};

RecordingClock& TheClock() {
  static RecordingClock clock;
  return clock;
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  SetTestEnv(name_, value);
}

ScopedEnv::~ScopedEnv() {
  SetTestEnv(name_, old_);
}

void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
}

std::string ScreenText(int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col) text += static_cast<char>(screen::GetCell(col, row).ch);
  return text;
}

platform::CellGrid ScreenCells() {
  platform::CellGrid cells{};
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int col = 1; col <= platform::kScreenColumns; ++col) {
      cells[static_cast<std::size_t>((row - 1) * platform::kScreenColumns + col - 1)] =
          screen::GetCell(col, row);
    }
  }
  return cells;
}

void ArchiverTest::SetUp() {
  for (const std::string& dir : {Cwd(), PathDir(), OwnDir()})
    std::filesystem::create_directory(dir);
  char buf[PATH_MAX];
  ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
  saved_cwd_ = buf;
  ASSERT_EQ(::chdir(Cwd().c_str()), 0);
  path_env_.emplace("PATH", PathDir());
  // Pauses reach the fake clock, which only records them.
  nopause_env_.emplace("DESKMAIL_NOPAUSE", std::nullopt);
  archiver::SetOwnDirectoryForTesting(OwnDir());
  TheClock().pauses.clear();
  platform::SetClock(&TheClock());
  screen::Install({});
  screen::StartScreen();
  screen::OpenRunWindows();
}

void ArchiverTest::TearDown() {
  platform::SetClock(nullptr);
  archiver::SetOwnDirectoryForTesting({});
  nopause_env_.reset();
  path_env_.reset();
  ASSERT_EQ(::chdir(saved_cwd_.c_str()), 0);
}

std::string ArchiverTest::RecorderBody(const std::string& tail) const {
  return "printf '%s\\n' \"$@\" > '" + (root_ / "args.txt") + "'\npwd -P > '" +
         (root_ / "pwd.txt") + "'\n" + tail;
}

std::vector<std::string> ArchiverTest::RecordedArgs() const {
  std::vector<std::string> args;
  std::istringstream in(ReadFile(root_ / "args.txt"));
  for (std::string line; std::getline(in, line);) args.push_back(line);
  return args;
}

std::string ArchiverTest::RecordedPwd() const {
  std::string pwd = ReadFile(root_ / "pwd.txt");
  if (!pwd.empty() && pwd.back() == '\n') pwd.pop_back();
  return pwd;
}

const std::vector<RecordedPause>& ArchiverTest::Pauses() const {
  return TheClock().pauses;
}

}  // namespace testsupport
