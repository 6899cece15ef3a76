#include "import/import_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archiver/archiver_runs.h"
#include "board/posting_journal.h"
#include "board/region_lock.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "screen/screen.h"
#include "support/archiver_env.h"
#include "support/board_fixture.h"
#include "support/directory_bytes.h"
#include "support/fake_program.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/status_window.h"
#include "text/text_helpers.h"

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
  // At the root ("/", or "C:\\" on Windows) one separator joins them.
  ASSERT_EQ(platform::ChangeDirectory("/"), 0);
  const std::string root = platform::CurrentDirectory();
  ASSERT_TRUE(root == "/" || (root.size() == 3 && root.substr(1) == ":\\")) << root;
  EXPECT_EQ(WorkDirectoryPath(), root + "DM.WRK");
  std::filesystem::current_path(saved);
}

// A run on a board in the current directory, with an unpacker there that
// puts a prepared reply file into the work directory.
class ImportRunBoardTest : public testsupport::BoardTest {
 protected:
  virtual testsupport::BoardSpec Spec() const {
    testsupport::BoardSpec spec;
    spec.areas = {{.number = 1, .name = "General"}};
    spec.messages = {{.area = 1, .number = 1, .text = "one\r"}};
    return spec;
  }
  void SetUp() override {
    WriteAndOpen(Spec());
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
  // The reply that met the busy base and the one left after it.
  EXPECT_EQ(report_.Outcome, report::RunOutcome::kBaseBusy);
  ASSERT_EQ(report_.Import.Replies.size(), 2u);
  for (const report::ReplyReported& entry : report_.Import.Replies) {
    EXPECT_EQ(entry.Verdict, report::ReplyVerdict::kRefused);
    EXPECT_EQ(entry.Reason, "base-busy");
  }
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
  EXPECT_TRUE(report_.Import.PacketErased);
  EXPECT_EQ(report_.Outcome, report::RunOutcome::kOk);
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

// A board with an area the uploader may not write, for the report of each
// kind of reply.
class ImportReportTest : public ImportRunBoardTest {
 protected:
  testsupport::BoardSpec Spec() const override {
    testsupport::BoardSpec spec;
    spec.users = {{.name = "Joe Blow"}};
    spec.areas = {{.number = 1, .name = "General"},
                  {.number = 2, .name = "News", .write_security = 200}};
    spec.messages = {{.area = 1, .number = 1, .text = "one\r"}};
    return spec;
  }
  void SetUp() override {
    ImportRunBoardTest::SetUp();
    const testsupport::Bytes users = File("USERS.BBS");
    std::copy_n(users.begin(), uploader_.user.raw.size(), uploader_.user.raw.begin());
    options_.UploaderName = "JOE BLOW";
  }
  report::RunReport Run(const std::vector<testsupport::ReplySpec>& replies,
                        const ImportOptions& options, const board::UserSession* uploader) {
    testsupport::WriteFile(dir + "reply.src", testsupport::ReplyFileBytes(replies));
    testsupport::WriteFile(dir + "NORTHBBS.REP", "the packet");
    report::RunReport report;
    ImportReplies(options, session, uploader, report);
    return report;
  }

  board::UserSession uploader_;
};

// One line of a reply's entry, for a readable comparison.
std::string EntryLine(const report::ReplyReported& e) {
  return std::to_string(e.Block) + " " + std::to_string(e.Conference) + " [" + e.Area + "] [" +
         e.To + "] [" + e.From + "] [" + e.Subject + "] " +
         std::to_string(static_cast<int>(e.Verdict)) + " #" + std::to_string(e.MessageNumber) +
         (e.TextCut ? " cut" : "") + " " + e.Reason;
}

std::vector<std::string> EntryLines(const report::RunReport& report) {
  std::vector<std::string> lines;
  for (const report::ReplyReported& e : report.Import.Replies) lines.push_back(EntryLine(e));
  return lines;
}

// The report of a check-only run and of the import after it say the same of
// every reply, and what the import did: posted as the uploader with the
// number it got (the text cut where too long), refused for his rights,
// already posted by an earlier run, for no area, corrupt.
TEST_F(ImportReportTest, EveryReplyAsTheRunDidIt) {
  const testsupport::ReplySpec sent_before = {.text = "sent before"};
  ASSERT_EQ(Run({sent_before}, options_, &uploader_).Import.Replies.size(), 1u);  // #2

  using V = report::ReplyVerdict;
  struct Case {
    testsupport::ReplySpec reply;
    std::uint32_t block;
    const char* area;
    V verdict;
    std::uint32_t number;
    bool cut;
    const char* reason;
  };
  const Case cases[] = {
      {sent_before, 2, "General", V::kAlreadyPosted, 2, false, ""},
      {{.from = "MARY SMITH", .text = "new"}, 4, "General", V::kPosted, 3, false, ""},
      {{.conference = 2, .text = "news"}, 6, "News", V::kRefused, 0, false, "not-uploaders-area"},
      {{.conference = 9, .text = "lost"}, 8, "", V::kNoArea, 0, false, ""},
      {{.text = std::string(70 * 128, 'z')}, 10, "General", V::kPosted, 4, true, ""},
      {{.block_count = "abc", .text = "damaged"}, 81, "", V::kCorrupt, 0, false, ""},
  };
  std::vector<testsupport::ReplySpec> replies;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    replies.push_back(c.reply);
    const bool posted = c.verdict == V::kPosted;
    expected.push_back(EntryLine({.Block = c.block,
                                  .Conference = c.reply.conference,
                                  .Area = c.area,
                                  .To = "Sam Sysop",
                                  .From = posted ? "Joe Blow" : text::CapitaliseName(c.reply.from),
                                  .Subject = "Re: Hello",
                                  .Verdict = c.verdict,
                                  .MessageNumber = c.number,
                                  .TextCut = c.cut,
                                  .Reason = c.reason}));
  }
  ImportOptions check = options_;
  check.CheckOnly = true;
  const testsupport::Bytes headers = File("MSGHDR.BBS");
  const report::RunReport checked = Run(replies, check, &uploader_);
  EXPECT_EQ(File("MSGHDR.BBS"), headers);
  const report::RunReport posted = Run(replies, options_, &uploader_);
  EXPECT_EQ(File("MSGHDR.BBS").size(), 4u * 187);
  for (const report::RunReport& report : {checked, posted}) {
    EXPECT_EQ(EntryLines(report), expected);
    EXPECT_EQ(report.Import.PacketPath, "NORTHBBS.REP");
    EXPECT_FALSE(report.Import.PacketErased);  // a reply was refused
    EXPECT_EQ(report.Outcome, report::RunOutcome::kCorruptPacket);
  }
}

// A packet refused whole has each of its replies reported with the reason,
// but those for no area and those refused on their own account.
TEST_F(ImportReportTest, PacketRefusedWholeReportsEveryReply) {
  const std::vector<testsupport::ReplySpec> replies = {
      {.text = "a"}, {.conference = 2, .text = "news"}, {.conference = 9, .text = "lost"}};
  ImportOptions max_one = options_;
  max_one.MaxReplies = 1;
  const struct {
    const char* what;
    ImportOptions options;
    const board::UserSession* uploader;
    std::vector<std::string> reasons;  // of each reply; "" for no area
  } cases[] = {
      {"/MAX:1", max_one, &uploader_, {"max-replies", "not-uploaders-area", ""}},
      {"uploader not found", options_, nullptr, {"uploader-not-found", "uploader-not-found", ""}},
  };
  const testsupport::Bytes headers = File("MSGHDR.BBS");
  for (const auto& c : cases) {
    const report::RunReport report = Run(replies, c.options, c.uploader);
    EXPECT_EQ(File("MSGHDR.BBS"), headers) << c.what;
    ASSERT_EQ(report.Import.Replies.size(), replies.size()) << c.what;
    for (std::size_t i = 0; i < replies.size(); ++i) {
      const report::ReplyReported& e = report.Import.Replies[i];
      EXPECT_EQ(e.Verdict, c.reasons[i].empty() ? report::ReplyVerdict::kNoArea
                                                : report::ReplyVerdict::kRefused)
          << c.what << " " << i;
      EXPECT_EQ(e.Reason, c.reasons[i]) << c.what << " " << i;
    }
    EXPECT_EQ(report.Outcome, report::RunOutcome::kOk) << c.what;
  }
}

// A check-only run takes no lock: a base another node holds is judged as it
// stands, the replies numbered as they would be posted.
TEST_F(ImportReportTest, CheckOnlyTakesNoLock) {
  testsupport::ScriptedLockDevice device({33});
  session.lock_device = &device;
  session.locking_in_use = true;
  ImportOptions check = options_;
  check.CheckOnly = true;
  const report::RunReport report = Run({{.text = "a"}, {.text = "b"}}, check, &uploader_);
  EXPECT_EQ(device.Locks(), 0);
  ASSERT_EQ(report.Import.Replies.size(), 2u);
  EXPECT_EQ(report.Import.Replies[0].MessageNumber, 2u);
  EXPECT_EQ(report.Import.Replies[1].MessageNumber, 3u);
  EXPECT_EQ(report.Outcome, report::RunOutcome::kOk);
  EXPECT_TRUE(std::filesystem::exists(dir + "NORTHBBS.REP"));  // despite /K
}

// A check-only run only reads the posting journal: an unfinished posting in
// it is neither finished nor undone, a damaged one not started afresh, and a
// missing one not created; each is said, and the replies are still judged.
TEST_F(ImportReportTest, CheckOnlyLeavesTheJournalAsItIs) {
  const struct {
    const char* what;
    std::function<void()> journal;
    const char* line;  // empty: none
  } cases[] = {
      {"missing", [] {}, ""},
      {"unfinished",
       [this] {
         board::PostingJournal journal;
         journal.Open(session);
         journal.Begin({.msg_number = 2});
         journal.Close();
       },
       "An unfinished posting is in the journal: a posting run"},
      {"damaged", [this] { testsupport::WriteFile(dir + board::kJournalName, "scribbled"); },
       "Posting journal damaged: a posting run starts it afresh"},
  };
  ImportOptions check = options_;
  check.CheckOnly = true;
  for (const auto& c : cases) {
    std::filesystem::remove(dir + board::kJournalName);
    c.journal();
    testsupport::WriteFile(dir + "reply.src", testsupport::ReplyFileBytes({{.text = "a"}}));
    const testsupport::DirectoryBytes before = testsupport::ReadDirectoryBytes(dir);
    screen::Install({});  // a fresh screen: only this run's lines
    screen::StartScreen();
    screen::OpenRunWindows();
    report::RunReport report;
    ImportReplies(check, session, &uploader_, report);
    EXPECT_EQ(testsupport::DirectoryDifferences(before, testsupport::ReadDirectoryBytes(dir)), "")
        << c.what;
    const std::string status = testsupport::StatusWindowText();
    if (*c.line != '\0') {
      EXPECT_NE(status.find(c.line), std::string::npos) << status;
    }
    EXPECT_NE(status.find("Would post message #2 to General"), std::string::npos) << status;
    ASSERT_EQ(report.Import.Replies.size(), 1u) << c.what;
    EXPECT_EQ(report.Import.Replies[0].MessageNumber, 2u) << c.what;
  }
}

}  // namespace
}  // namespace importer
