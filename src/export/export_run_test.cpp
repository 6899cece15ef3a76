#include "export/export_run.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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
// directory, with an archiver that packs the packet files for real (the
// companion PKZIP, told to keep them), so that the packet passes its check.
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
    testsupport::WriteFakeProgram(PathDir() + "/PKZIP.EXE", kPackKeepingFiles);
  }

  // The export's command line with its first word, -esm, as -es.
  const std::vector<testsupport::FakeStep> kPackKeepingFiles = {testsupport::fake::Run(
      testsupport::BinPath("PKZIP.EXE"), {"-es", testsupport::fake::kArgsFromTheSecond})};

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

// A packet that fails its check (here an empty file in its place) is kept
// aside and the run says so; the pointers and the mark stay as written. A
// sound one is handed over as it is.
TEST_F(ExportRunTest, PacketCheckedAfterThePointers) {
  options_.UpdatePointers = true;
  for (const bool sound : {false, true}) {  // the failing one first, on pointers at 0
    SCOPED_TRACE(sound);
    testsupport::WriteFakeProgram(
        PathDir() + "/PKZIP.EXE",
        sound ? kPackKeepingFiles
              : std::vector<testsupport::FakeStep>{testsupport::fake::Touch("$2")});
    report_ = {};
    RunExport(options_, "Joe Blow", board_, user_, report_);
    EXPECT_EQ(report_.Outcome,
              sound ? report::RunOutcome::kOk : report::RunOutcome::kPacketCheckFailed);
    EXPECT_EQ(std::filesystem::exists(dir_ + "DESKMAIL.QWK"), sound);
    EXPECT_EQ(std::filesystem::exists(dir_ + "DESKMAIL.BAD"), !sound);
    board::LastReadRecord last_read;
    ASSERT_EQ(board::ReadLastRead(dir_, user_.user_record_number, last_read), 0);
    EXPECT_EQ(last_read.LastRead(1), 2);
    EXPECT_EQ(testsupport::ReadFileBytes(dir_ + "MSGHDR.BBS")[24] & board::kAttrReceived,
              board::kAttrReceived);
    // Back to no new message for Joe and no packet, for the next round.
    std::filesystem::remove(dir_ + "DESKMAIL.QWK");
    std::filesystem::remove(dir_ + "DESKMAIL.BAD");
    user_.last_read = {};
  }
  // The failing round's lines, once: the sound round added none.
  const std::string status = testsupport::StatusWindowText();
  const std::string line = "Packet check failed: archive: too short for a zip archive";
  const std::size_t at = status.find(line);
  EXPECT_NE(at, std::string::npos) << status;
  EXPECT_NE(status.find("DESKMAIL.QWK kept as DESKMAIL.BAD, not to be sent"), std::string::npos);
  EXPECT_EQ(status.find("Packet check failed", at + line.size()), std::string::npos) << status;
}

std::set<std::string> FileNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// The report's export part says what the run did: the messages per
// conference in conference order, the pointers LASTREAD.BBS now holds, the
// marks set, and the packet's path, size and CRC-32 (taken of the file here
// with zlib; a fake archiver that writes "123456789", whose CRC-32 is the
// well-known check value, makes a packet that fails its check and is kept
// aside as DESKMAIL.BAD); a run that did not get so far reports none of it.
TEST_F(ExportRunTest, TheReportSaysWhatTheRunDid) {
  using report::RunOutcome;
  const std::vector<report::AreaExported> kAreas = {{2, "Chat", 1}, {3, "Files", 2}};
  const std::vector<report::PointerMoved> kPointers = {{2, 0, 4}, {3, 5, 7}};
  const std::vector<std::uint32_t> kMarks = {6};
  using Plan = std::vector<testsupport::FakeStep>;
  const Plan kPacks = kPackKeepingFiles;
  const Plan kNineBytes = {testsupport::fake::Write("$2", "123456789")};
  struct Case {
    const char* name;
    bool update_pointers, check_only;
    Plan archiver;
    bool nothing_new;
    RunOutcome outcome;
    bool packet_made;
    std::vector<report::AreaExported> areas;
    std::vector<report::PointerMoved> pointers;
    std::vector<std::uint32_t> marks;
  };
  const Case cases[] = {
      {"packed", true, false, kPacks, false, RunOutcome::kOk, true, kAreas, kPointers, kMarks},
      {"/NU", false, false, kPacks, false, RunOutcome::kOk, true, kAreas, {}, kMarks},
      {"/V", true, true, kPacks, false, RunOutcome::kOk, false, kAreas, {}, {}},
      {"archiver failed",
       true,
       false,
       {testsupport::fake::Exit(1)},
       false,
       RunOutcome::kArchiverFailed,
       false,
       kAreas,
       {},
       {}},
      {"no packet left",
       true,
       false,
       {testsupport::fake::Exit(0)},
       false,
       RunOutcome::kArchiverFailed,
       false,
       kAreas,
       {},
       {}},
      {"nothing new", true, false, kPacks, true, RunOutcome::kNothingNew, false, {}, {}, {}},
      {"packet check failed", true, false, kNineBytes, false, RunOutcome::kPacketCheckFailed, true,
       kAreas, kPointers, kMarks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are closed before they go: Windows removes no open file.
    board::CloseMessageBase(board_);
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e);
    testsupport::BoardSpec spec;
    spec.users = {{.name = "Joe Blow", .selection_words = {3, 2}}};
    spec.areas = {{.number = 2, .name = "Chat"}, {.number = 3, .name = "Files"}};
    spec.messages = {{.area = 3, .number = 6, .to = "Joe Blow", .text = "Hi\r"},
                     {.area = 2, .number = 4, .to = "All", .text = "News\r"},
                     {.area = 3, .number = 7, .to = "All", .text = "More\r"},
                     {.area = 3, .number = 5, .to = "All", .text = "Read\r"}};
    spec.last_reads = {{.user = 0, .last_read = {{3, 5}}}};
    if (c.nothing_new) spec.last_reads[0].last_read = {{2, 4}, {3, 7}};
    testsupport::WriteBoard(spec, dir_);
    testsupport::OpenTestBoard(board_, dir_);
    testsupport::LoadTestBoardRecords(board_, dir_);
    board::FoundUser found;
    ASSERT_EQ(board::FindUser(dir_, "Joe Blow", found), 0);
    user_.user = found.record;
    ASSERT_EQ(board::ReadLastRead(dir_, user_.user_record_number, user_.last_read), 0);
    testsupport::WriteFakeProgram(PathDir() + "/PKZIP.EXE", c.archiver);
    options_.UpdatePointers = c.update_pointers;
    options_.CheckOnly = c.check_only;
    const std::set<std::string> files_before = FileNames(dir_);
    report::RunReport r;

    RunExport(options_, "Joe Blow", board_, user_, r);

    EXPECT_EQ(r.Outcome, c.outcome);
    const bool kept_aside = c.outcome == RunOutcome::kPacketCheckFailed;
    EXPECT_EQ(r.Export.PacketPath, kept_aside ? "DESKMAIL.BAD" : "DESKMAIL.QWK");
    EXPECT_EQ(r.Export.PacketMade, c.packet_made);
    const std::string packet =
        c.packet_made ? testsupport::ReadFile(dir_ + r.Export.PacketPath) : std::string();
    EXPECT_EQ(r.Export.PacketSize, packet.size());
    EXPECT_EQ(r.Export.PacketCrc32, c.packet_made
                                        ? crc32(0, reinterpret_cast<const Bytef*>(packet.data()),
                                                static_cast<uInt>(packet.size()))
                                        : 0u);
    if (kept_aside) {
      EXPECT_EQ(r.Export.PacketCrc32, 0xCBF43926u);
    }
    ASSERT_EQ(r.Export.Areas.size(), c.areas.size());
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
      EXPECT_EQ(r.Export.Areas[i].Conference, c.areas[i].Conference) << i;
      EXPECT_EQ(r.Export.Areas[i].Area, c.areas[i].Area) << i;
      EXPECT_EQ(r.Export.Areas[i].Messages, c.areas[i].Messages) << i;
    }
    ASSERT_EQ(r.Export.Pointers.size(), c.pointers.size());
    board::LastReadRecord stored;
    ASSERT_EQ(board::ReadLastRead(dir_, user_.user_record_number, stored), 0);
    for (std::size_t i = 0; i < c.pointers.size(); ++i) {
      const report::PointerMoved& p = r.Export.Pointers[i];
      EXPECT_EQ(p.Area, c.pointers[i].Area) << i;
      EXPECT_EQ(p.Old, c.pointers[i].Old) << i;
      EXPECT_EQ(p.New, c.pointers[i].New) << i;
      EXPECT_EQ(stored.LastRead(p.Area), p.New) << i;
    }
    EXPECT_EQ(r.Export.ReceivedMarks, c.marks);
    // Joe's message is the first header; its mark is set exactly when reported.
    const testsupport::Bytes headers = testsupport::ReadFileBytes(dir_ + "MSGHDR.BBS");
    EXPECT_EQ((headers[24] & board::kAttrReceived) != 0, !c.marks.empty());
    if (c.check_only) {
      EXPECT_EQ(FileNames(dir_), files_before);
    }
  }
}

}  // namespace
}  // namespace exporter
