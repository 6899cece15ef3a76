#include "support/archiver_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "archiver/find_program.h"
#include "platform/clock.h"
#include "screen/screen.h"
#include "screen/windows.h"
#include "support/status_window.h"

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
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

std::string HostPathText(std::string path) {
  if constexpr (!kPosixHost) {
    std::replace(path.begin(), path.end(), '\\', '/');
    for (char& c : path) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return path;
}

bool SameHostPath(const std::string& a, const std::string& b) {
  if constexpr (kPosixHost) return a == b;
  const auto normal = [](const std::string& path) {
    return HostPathText(std::filesystem::path(path).lexically_normal().string());
  };
  return normal(a) == normal(b);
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
  saved_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(Cwd());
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
  std::filesystem::current_path(saved_cwd_);
}

std::vector<FakeStep> ArchiverTest::RecorderPlan() const {
  return {fake::RecordArgs(root_ / "args.txt"), fake::RecordPwd(root_ / "pwd.txt")};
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

void ArchiverTest::ExpectPassedOver(const std::function<void(const std::string& candidate)>& plant,
                                    const std::string& line) const {
  for (const std::string& dir : {Cwd(), OwnDir()}) {
    SCOPED_TRACE(dir);
    const std::string planted = dir + "/pkzip.exe";
    plant(planted);
    screen::ClearScreen();
    const archiver::FoundProgram p = archiver::FindProgram("PKZIP.EXE");
    EXPECT_TRUE(p.found);
    EXPECT_PRED2(SameHostPath, p.path, PathDir() + "/PKZIP.EXE");
    // The line wraps at the window's edge: its rows read as one.
    std::string status = StatusWindowText();
    std::erase(status, '\n');
    EXPECT_NE(HostPathText(status).find(HostPathText(planted + " " + line)), std::string::npos)
        << status;
    std::filesystem::remove(planted);
  }
}

void ArchiverTest::ExpectFailureReported(std::size_t pauses_before, const std::string& text,
                                         std::uint32_t pause_ms) const {
  ASSERT_EQ(Pauses().size(), pauses_before + 1);
  const RecordedPause& p = Pauses().back();
  EXPECT_EQ(p.ms, pause_ms);
  EXPECT_NE(p.compression_text.find(text), std::string::npos) << p.compression_text;
  EXPECT_FALSE(screen::WindowOpen(screen::WindowId::kCompression));
  EXPECT_PRED2(SameHostPath, std::filesystem::current_path().string(), Cwd());
}

}  // namespace testsupport
