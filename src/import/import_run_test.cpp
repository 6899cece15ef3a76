#include "import/import_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archiver/archiver_runs.h"
#include "board/region_lock.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "screen/screen.h"
#include "support/archiver_env.h"
#include "support/board_fixture.h"
#include "support/fake_program.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/status_window.h"

namespace importer {
namespace {

TEST(ImportRunTest, PacketBaseName) {
  struct Case {
    std::string rep, base;
  };
  const Case cases[] = {
      {"NORTHBBS.REP", "NORTHBBS"}, {"C:\\QWK\\NORTH", "NORTH"}, {"A:B.C.REP", "B"},
      {"QWK/SOUTH.REP", "SOUTH"},   {"NOEXT", "NOEXT"},          {".REP", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(archiver::PacketBaseName(c.rep), c.base) << c.rep;
}

TEST(ImportRunTest, WorkDirectoryUnderTheCurrentOne) {
  const auto saved = std::filesystem::current_path();
  testsupport::TempDir tmp;
  const std::string real = std::filesystem::canonical(tmp.path()).string();
  ASSERT_EQ(platform::ChangeDirectory(real), 0);
  EXPECT_EQ(WorkDirectoryPath(), real + "\\DM.WRK");
  // At the root one separator joins them.
  ASSERT_EQ(platform::ChangeDirectory("/"), 0);
  EXPECT_EQ(WorkDirectoryPath(), "/DM.WRK");
  std::filesystem::current_path(saved);
}

// A run on a board in the current directory, with an unpacker there that
// puts a prepared reply file into the work directory.
class ImportRunBoardTest : public testsupport::BoardTest {
 protected:
  void SetUp() override {
    testsupport::BoardSpec spec;
    spec.areas = {{.number = 1, .name = "General"}};
    spec.messages = {{.area = 1, .number = 1, .text = "one\r"}};
    WriteAndOpen(spec);
    testsupport::LoadTestBoardRecords(session, dir);
    saved_ = std::filesystem::current_path();
    ASSERT_EQ(platform::ChangeDirectory(dir), 0);
    testsupport::WriteFakeProgram(dir + "PKUNZIP.EXE",
                                  {testsupport::fake::Copy("reply.src", "DM.WRK/NORTHBBS.MSG")});
    testsupport::WriteFile(dir + "NORTHBBS.REP", "the packet");
    options_.RepFileName = "NORTHBBS.REP";
    options_.DeleteRepFile = true;
    platform::SetClock(&clock_);
    screen::Install({});
    screen::StartScreen();
    screen::OpenRunWindows();
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    platform::SetClock(nullptr);
  }

  std::filesystem::path saved_;
  ImportOptions options_;
  report::RunReport report_;
  testsupport::CountingClock clock_;
};

TEST_F(ImportRunBoardTest, BusyBaseStopsTheImportAndKeepsThePacket) {
  testsupport::WriteFile(dir + "reply.src",
                         testsupport::ReplyFileBytes({{.text = "a"}, {.text = "b"}}));
  const testsupport::Bytes headers = File("MSGHDR.BBS"), info = File("MSGINFO.BBS");
  testsupport::ScriptedLockDevice device({33});
  session.lock_device = &device;
  session.locking_in_use = true;
  ImportReplies(options_, session, nullptr, report_);
  EXPECT_EQ(device.Locks(), 151);  // the first reply only: the run stopped there
  EXPECT_EQ(File("MSGHDR.BBS"), headers);
  EXPECT_EQ(File("MSGINFO.BBS"), info);
  EXPECT_TRUE(std::filesystem::exists(dir + "NORTHBBS.REP"));  // despite /K
  EXPECT_FALSE(std::filesystem::exists(dir + "DM.WRK"));
  const std::string status = testsupport::StatusWindowText();
  EXPECT_NE(status.find("NORTHBBS.REP kept: not every reply in it was posted"), std::string::npos)
      << status;
}

TEST_F(ImportRunBoardTest, EveryReplyPostedErasesThePacketWithK) {
  testsupport::WriteFile(dir + "reply.src",
                         testsupport::ReplyFileBytes({{.text = "a"}, {.text = "b"}}));
  ImportReplies(options_, session, nullptr, report_);
  EXPECT_EQ(File("MSGHDR.BBS").size(), 3u * 187);
  EXPECT_FALSE(std::filesystem::exists(dir + "NORTHBBS.REP"));
  EXPECT_FALSE(std::filesystem::exists(dir + "DM.WRK"));
}

// Whatever an earlier run's archiver left in the work directory (a killed
// unpacker's hidden temporary file, say), and whatever this run's leaves,
// goes with it.
TEST_F(ImportRunBoardTest, LeftoversInTheWorkDirectoryAreRemoved) {
  testsupport::WriteFile(dir + "reply.src", testsupport::ReplyFileBytes({{.text = "a"}}));
  std::filesystem::create_directory(dir + "DM.WRK");
  testsupport::WriteFile(dir + "DM.WRK/.PKUNZIP.$$$", "stale");
  testsupport::WriteFile(dir + "DM.WRK/OLDER.MSG", "stale");
  testsupport::WriteFakeProgram(dir + "PKUNZIP.EXE",
                                {testsupport::fake::Copy("reply.src", "DM.WRK/NORTHBBS.MSG"),
                                 testsupport::fake::Touch("DM.WRK/.left.tmp")});
  ImportReplies(options_, session, nullptr, report_);
  EXPECT_EQ(File("MSGHDR.BBS").size(), 2u * 187);
  EXPECT_FALSE(std::filesystem::exists(dir + "DM.WRK"));
}

}  // namespace
}  // namespace importer
