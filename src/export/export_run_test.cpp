#include "export/export_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "board/board_files.h"
#include "board/board_session.h"
#include "board/msgbase_records.h"
#include "boardwriter/board_writer.h"
#include "support/archiver_env.h"
#include "support/board_fixture.h"
#include "support/fake_program.h"
#include "support/status_window.h"

namespace exporter {
namespace {

// An export handed its own sessions, on a board in the sandbox's current
// directory, with an archiver that makes an empty packet file.
class ExportRunTest : public testsupport::ArchiverTest {
 protected:
  void SetUp() override {
    ArchiverTest::SetUp();
    dir_ = Cwd() + "/";
    testsupport::BoardSpec spec;
    spec.users = {{.name = "Joe Blow", .selection_words = {1}}};
    spec.areas = {{.number = 1, .name = "General"}};
    spec.messages = {{.area = 1, .number = 1, .to = "Joe Blow", .text = "Hi\r"},
                     {.area = 1, .number = 2, .to = "All", .text = "News\r"}};
    testsupport::WriteBoard(spec, dir_);
    testsupport::OpenTestBoard(board_, dir_);
    testsupport::LoadTestBoardRecords(board_, dir_);
    board::FoundUser found;
    ASSERT_EQ(board::FindUser(dir_, "Joe Blow", found), 0);
    ASSERT_TRUE(found.found);
    user_.user = found.record;
    user_.user_record_number = found.record_number;
    ASSERT_EQ(board::ReadLastRead(dir_, found.record_number, user_.last_read), 0);
    options_.UpdatePointers = false;
    // A packer that makes an empty archive of the name it is given.
    testsupport::WriteFakeProgram(PathDir() + "/PKZIP.EXE", {testsupport::fake::Touch("$2")});
  }

  std::string dir_;
  board::BoardSession board_;
  board::UserSession user_;
  ExportOptions options_;
  report::RunReport report_;
};

// The received mark cannot be had: the message still goes into the packet,
// its header stays as it was, and the export says so once and pauses.
TEST_F(ExportRunTest, ABusyBaseLeavesTheMarkOutAndSaysSo) {
  testsupport::ScriptedLockDevice busy({33});
  board_.lock_device = &busy;
  board_.locking_in_use = true;
  const testsupport::Bytes headers = testsupport::ReadFileBytes(dir_ + "MSGHDR.BBS");

  RunExport(options_, "Joe Blow", board_, user_, report_);

  EXPECT_EQ(busy.Locks(), 151);  // one mark, for the one message to Joe
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ + "MSGHDR.BBS"), headers);
  // Producer block, then two messages of one header and one text block each.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ + "MESSAGES.DAT").size(), 5u * 128);
  const std::string status = testsupport::StatusWindowText();
  EXPECT_NE(status.find("Message base busy: message 1 not marked received."), std::string::npos)
      << status;
  const auto& pauses = Pauses();
  EXPECT_TRUE(std::any_of(pauses.begin(), pauses.end(),
                          [](const testsupport::RecordedPause& p) { return p.ms == 2500; }));
}

// With the lock held by a stuck node, the marks of all messages to the user
// wait for the lock once, and the export says so once.
TEST_F(ExportRunTest, ABusyBaseIsWaitedForOnce) {
  testsupport::BoardSpec spec;
  spec.users = {{.name = "Joe Blow", .selection_words = {1}}};
  spec.areas = {{.number = 1, .name = "General"}};
  for (int n = 1; n <= 4; ++n)
    spec.messages.push_back({.area = 1, .number = n, .to = "Joe Blow", .text = "Hi\r"});
  testsupport::WriteBoard(spec, dir_);
  board::CloseMessageBase(board_);
  testsupport::OpenTestBoard(board_, dir_);
  testsupport::ScriptedLockDevice busy({33});
  board_.lock_device = &busy;
  board_.locking_in_use = true;

  RunExport(options_, "Joe Blow", board_, user_, report_);

  EXPECT_EQ(busy.Locks(), 151);
  const std::string status = testsupport::StatusWindowText();
  EXPECT_NE(status.find("Message base busy: message 1 and 3 more not marked received."),
            std::string::npos)
      << status;
}

// The pointers and the marks move only once the archiver has made the
// packet: a failed archiver, or one that ends well but leaves no packet,
// leaves LASTREAD.BBS and the headers as they were.
TEST_F(ExportRunTest, NoPacketMovesNothing) {
  options_.UpdatePointers = true;
  for (const int archiver : {1, 0}) {  // its exit code; it makes no packet either way
    testsupport::WriteFakeProgram(PathDir() + "/PKZIP.EXE", {testsupport::fake::Exit(archiver)});
    const testsupport::Bytes headers = testsupport::ReadFileBytes(dir_ + "MSGHDR.BBS");
    const testsupport::Bytes last_read = testsupport::ReadFileBytes(dir_ + "LASTREAD.BBS");
    ASSERT_EQ(board::ReadLastRead(dir_, user_.user_record_number, user_.last_read), 0);
    RunExport(options_, "Joe Blow", board_, user_, report_);
    ASSERT_TRUE(std::filesystem::exists(dir_ + "MESSAGES.DAT")) << archiver;
    EXPECT_EQ(testsupport::ReadFileBytes(dir_ + "MSGHDR.BBS"), headers) << archiver;
    EXPECT_EQ(testsupport::ReadFileBytes(dir_ + "LASTREAD.BBS"), last_read) << archiver;
    EXPECT_NE(testsupport::StatusWindowText().find("Updating Pointers"), std::string::npos);
    std::filesystem::remove(dir_ + "MESSAGES.DAT");
  }
}

TEST_F(ExportRunTest, TheMarkIsSetWhenTheLockIsHad) {
  RunExport(options_, "Joe Blow", board_, user_, report_);
  const testsupport::Bytes headers = testsupport::ReadFileBytes(dir_ + "MSGHDR.BBS");
  EXPECT_EQ(headers[24] & board::kAttrReceived, board::kAttrReceived);
  EXPECT_EQ(headers[187 + 24] & board::kAttrReceived, 0);
}

}  // namespace
}  // namespace exporter
