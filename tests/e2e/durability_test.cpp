// Nothing lost, nothing twice: imports stopped at each of their writes in
// turn (killed there, or failing there as on a full disk) and run again,
// the same packet imported again and twice at once; after each, the whole
// base is checked (support/base_check.h) and every reply is in it once.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/base_check.h"
#include "support/import_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::QwkLines;
using testsupport::ReplySpec;

enum Area : std::uint16_t { kLocal = 1, kEcho = 2, kNet = 3 };
const std::set<int> kEchoAreas = {kEcho}, kNetAreas = {kNet};

class DurabilityTest : public testsupport::ImportFixture {
 protected:
  void SetUp() override {
    board_.config.net_addresses[0] = {2, 280, 4, 0};
    board_.users = {{.name = "Sam Sysop", .security = 1000}};
    board_.areas = {{.number = kLocal, .name = "General"},
                    {.number = kEcho, .name = "Echo", .kind = 2},
                    {.number = kNet, .name = "Netmail", .kind = 1}};
    board_.messages = {{.area = kLocal, .number = 1, .text = "Welcome\r"},
                       {.area = kEcho, .number = 2, .text = "Echo\r"}};
  }

  // Five replies into every kind of area, each with its own subject; two of
  // them long enough for several text records.
  void MakeTestPacket() {
    const std::string long_text(700, 'x');
    MakePacket("NORTHBBS",
               {{.subject = "One", .conference = kLocal, .text = QwkLines({"one"})},
                {.subject = "Two", .conference = kEcho, .text = QwkLines({long_text})},
                {.subject = "Three", .conference = kNet, .text = QwkLines({"NET> 1:2/3", "three"})},
                {.subject = "Four", .conference = kLocal, .text = QwkLines({long_text})},
                {.subject = "Five", .conference = kEcho, .text = QwkLines({"five"})}});
  }

  // The base is whole, and holds each reply of the packet `times` times at
  // most (exactly, with `all`).
  void ExpectWholeBase(const std::string& when, bool all) const {
    const testsupport::BaseCheck check =
        testsupport::CheckWholeBase(dir_.path(), board_.messages.size(), kEchoAreas, kNetAreas);
    EXPECT_EQ(check.faults, std::vector<std::string>{}) << when;
    for (const char* subject : {"One", "Two", "Three", "Four", "Five"}) {
      const auto it = check.posted_subjects.find(subject);
      const int times = it == check.posted_subjects.end() ? 0 : it->second;
      if (all) {
        EXPECT_EQ(times, 1) << when << " " << subject;
      } else {
        EXPECT_LE(times, 1) << when << " " << subject;
      }
    }
    EXPECT_EQ(check.posted_subjects.size() <= 5, true) << when;
  }

  testsupport::ProgramResult ImportWithFault(const std::string& fault) const {
    return testsupport::RunImport(dir_.path(), log_, {"/R", "/F:NORTHBBS"},
                                  {{"DESKMAIL_FAULT_WRITE", fault}});
  }
};

// Stopped at its Nth write for every N in turn, killed or failing as on a
// full disk, and then run again: the second run completes the import with
// each reply once. A failed run ends with its run-time error and leaves the
// base whole.
TEST_F(DurabilityTest, StoppedAtEveryWriteAndRunAgain) {
  for (const char* mode : {"", ":full"}) {
    bool reached_the_end = false;
    for (int n = 1; n < 400 && !reached_the_end; ++n) {
      const std::string when = "write " + std::to_string(n) + mode;
      WriteBoard();
      fs::remove(dir_ / "ECHOMAIL.BBS");
      fs::remove(dir_ / "NETMAIL.BBS");
      MakeTestPacket();
      const auto first = ImportWithFault(std::to_string(n) + mode);
      if (first.exit_code == 0) {
        reached_the_end = true;  // fewer writes than n: nothing was stopped
      } else if (*mode == '\0') {
        // Killed: faketime, which runs the program, says so and fails.
        ASSERT_EQ(first.output.find("Runtime error"), std::string::npos) << when << first.output;
      } else {
        ASSERT_EQ(first.exit_code, 101) << when << first.output;
        EXPECT_NE(first.output.find("Runtime error 101"), std::string::npos) << when;
        ExpectWholeBase(when + ", after the failed run", false);
      }
      const auto second = Import({"/R", "/F:NORTHBBS"});
      ASSERT_EQ(second.exit_code, 0) << when << second.output;
      ExpectWholeBase(when, true);
      if (HasFailure()) return;
    }
    EXPECT_TRUE(reached_the_end) << mode;
  }
}

// The same packet imported three times, one after another: the second and
// third runs pass every reply over without a bell, and the packet goes with
// /K as every reply is in the base.
TEST_F(DurabilityTest, SamePacketThreeTimes) {
  WriteBoard();
  for (int run = 1; run <= 3; ++run) {
    MakeTestPacket();
    const auto r = Import({"/R", "/F:NORTHBBS", "/K"});
    ASSERT_EQ(r.exit_code, 0) << run << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "NORTHBBS.REP")) << run;
    ExpectWholeBase("run " + std::to_string(run), true);
  }
  const std::string lines = StatusLines();
  EXPECT_NE(lines.find("Reply to General already posted as message #3: passed over"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("5 replies were posted before: passed over"), std::string::npos);
}

// A base out of step in a way no journal explains (an index entry too many,
// written by something else) is not written to: a bell line names the files,
// nothing is posted, and the packet is kept even with /K.
TEST_F(DurabilityTest, ABaseOutOfStepIsNotWrittenTo) {
  WriteBoard();
  MakeTestPacket();
  testsupport::WriteFile(dir_ / "MSGIDX.BBS",
                         testsupport::ReadFile(dir_ / "MSGIDX.BBS") + std::string("\x03\0\x01", 3));
  const std::string headers = testsupport::ReadFile(dir_ / "MSGHDR.BBS");
  const auto r = Import({"/R", "/F:NORTHBBS", "/K"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(testsupport::ReadFile(dir_ / "MSGHDR.BBS"), headers);
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));
  const std::string lines = StatusLines();
  EXPECT_NE(lines.find("Message base out of step:"), std::string::npos) << lines;
  EXPECT_NE(lines.find("MSGHDR.BBS holds 2 headers, MSGIDX.BBS 3, MSGTOIDX.BBS 2"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("NORTHBBS.REP kept: not every reply in it was posted"), std::string::npos);
}

// An unpacker killed in an earlier run left its hidden temporary file in the
// work directory: the next import works and leaves no work directory.
TEST_F(DurabilityTest, AKilledUnpackersLeftoverDoesNotStopTheNextImport) {
  WriteBoard();
  MakeTestPacket();
  fs::create_directory(dir_ / "DM.WRK");
  testsupport::WriteFile(dir_ / "DM.WRK/.pkunzip-4242-0.tmp", "half a member");
  const auto r = Import({"/R", "/F:NORTHBBS", "/K"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ExpectWholeBase("after a killed unpacker", true);
  EXPECT_FALSE(fs::exists(dir_ / "DM.WRK"));
}

// The unpacker killed or interrupted while it writes the reply file: no
// reply file is left under its name, and the next import posts every reply
// once and leaves no work directory and none of the unpacker's files.
TEST_F(DurabilityTest, AStoppedUnpackerIsFollowedByAWholeImport) {
  for (const char* fault : {"1", "1:term"}) {
    WriteBoard();
    fs::remove(dir_ / "ECHOMAIL.BBS");
    fs::remove(dir_ / "NETMAIL.BBS");
    MakeTestPacket();
    const auto first = testsupport::RunImport(dir_.path(), log_, {"/R", "/F:NORTHBBS"},
                                              {{"DESKMAIL_FAULT_ARCHIVER_WRITE", fault}});
    EXPECT_NE(testsupport::ReadFile(log_).find("Decompression failed!"), std::string::npos)
        << fault;
    EXPECT_FALSE(fs::exists(dir_ / "DM.WRK/NORTHBBS.MSG")) << fault;
    const auto second = Import({"/R", "/F:NORTHBBS"});
    ASSERT_EQ(second.exit_code, 0) << fault << second.output;
    ExpectWholeBase(std::string("after the unpacker stopped at ") + fault, true);
    EXPECT_FALSE(fs::exists(dir_ / "DM.WRK")) << fault;
    EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP")) << fault;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".pk")) << e.path();
  }
}

// Two nodes importing the same packet at the same moment, each in its own
// directory: each reply once.
TEST_F(DurabilityTest, SamePacketTwiceAtOnce) {
  WriteBoard();
  MakeTestPacket();
  testsupport::TempDir node1, node2;
  fs::copy_file(dir_ / "NORTHBBS.REP", node1 / "NORTHBBS.REP");
  fs::copy_file(dir_ / "NORTHBBS.REP", node2 / "NORTHBBS.REP");
  testsupport::ProgramResult r1, r2;
  std::thread t1([&] {
    r1 = testsupport::RunImport(node1.path(), node1 / "screen.log", {"/R", "/F:NORTHBBS"}, {},
                                dir_.path());
  });
  std::thread t2([&] {
    r2 = testsupport::RunImport(node2.path(), node2 / "screen.log", {"/R", "/F:NORTHBBS"}, {},
                                dir_.path());
  });
  t1.join();
  t2.join();
  ASSERT_EQ(r1.exit_code, 0) << r1.output;
  ASSERT_EQ(r2.exit_code, 0) << r2.output;
  ExpectWholeBase("twice at once", true);
}

}  // namespace

namespace {

// An export stopped at its Nth write for every N in turn, killed or failing
// as on a full disk: LASTREAD.BBS moves only with a packet on disk, and the
// next run makes the packet and moves it.
class ExportDurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(out_dir());
    board_.users = {{.name = "Joe Blow", .selection_words = {1}}};
    board_.areas = {{.number = 1, .name = "General"}};
    board_.messages = {{.area = 1, .number = 1, .to = "Joe Blow", .text = "For Joe\r"},
                       {.area = 1, .number = 2, .to = "All", .text = std::string(3000, 'n')}};
    board_.last_reads = {{.user = 0}};
  }
  std::string out_dir() const { return dir_ / "out"; }

  testsupport::ProgramResult Export(const std::string& fault,
                                    const char* variable = "DESKMAIL_FAULT_WRITE") const {
    std::vector<std::pair<std::string, std::string>> env = {
        {"RA", dir_.path()},
        {"ASAN_OPTIONS", "verify_asan_link_order=0"},
        {"DESKMAIL_DRIVE_Q", out_dir()},
        {"DESKMAIL_NOPAUSE", "1"},
        {"DESKMAIL_SCREEN", "none"},
        {"DESKMAIL_SCREEN_LOG", log_}};
    if (!fault.empty()) env.emplace_back(variable, fault);
    fs::remove(log_);
    return testsupport::Run(
        {testsupport::BinPath("deskmail"), {"Joe", "Blow", "/D:q:\\"}, env, {}, dir_.path(), ""});
  }

  testsupport::TempDir dir_;
  testsupport::TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

TEST_F(ExportDurabilityTest, PointersMoveOnlyWithAPacket) {
  for (const char* mode : {"", ":full"}) {
    bool reached_the_end = false;
    for (int n = 1; n < 200 && !reached_the_end; ++n) {
      const std::string when = "write " + std::to_string(n) + mode;
      fs::remove_all(out_dir());
      fs::create_directory(out_dir());
      testsupport::WriteBoard(board_, dir_.path() + "/");
      const std::string last_read = testsupport::ReadFile(dir_ / "LASTREAD.BBS");
      const std::string headers = testsupport::ReadFile(dir_ / "MSGHDR.BBS");
      const auto first = Export(std::to_string(n) + mode);
      reached_the_end = first.exit_code == 0;
      const bool packet = fs::exists(out_dir() + "/DESKMAIL.QWK");
      if (!packet) {
        EXPECT_EQ(testsupport::ReadFile(dir_ / "LASTREAD.BBS"), last_read) << when;
        EXPECT_EQ(testsupport::ReadFile(dir_ / "MSGHDR.BBS"), headers) << when;
        fs::remove_all(out_dir());
        fs::create_directory(out_dir());
        const auto second = Export("");
        ASSERT_EQ(second.exit_code, 0) << when << second.output;
        EXPECT_TRUE(fs::exists(out_dir() + "/DESKMAIL.QWK"))
            << when << "\n"
            << second.output << testsupport::ReadFile(log_);
        EXPECT_NE(testsupport::ReadFile(dir_ / "LASTREAD.BBS"), last_read) << when;
      }
      if (HasFailure()) return;
    }
    EXPECT_TRUE(reached_the_end) << mode;
  }
}

// The packer killed or interrupted while it writes the packet: no packet
// and the pointers as they were; the next export leaves nothing in the
// target directory but its packet.
TEST_F(ExportDurabilityTest, AStoppedPackerIsFollowedByOnlyThePacket) {
  for (const char* fault : {"2", "2:term"}) {
    // Asked to end by SIGTERM, the packer removes its temporary. Windows
    // has no such signal for one process (a console event reaches them all).
    if (std::string_view(fault).ends_with(":term") && !testsupport::kPosixHost) continue;
    fs::remove_all(out_dir());
    fs::create_directory(out_dir());
    testsupport::WriteBoard(board_, dir_.path() + "/");
    const std::string last_read = testsupport::ReadFile(dir_ / "LASTREAD.BBS");
    const auto first = Export(fault, "DESKMAIL_FAULT_ARCHIVER_WRITE");
    EXPECT_FALSE(fs::exists(out_dir() + "/DESKMAIL.QWK")) << fault << first.output;
    EXPECT_TRUE(fs::exists(out_dir() + "/MESSAGES.DAT")) << fault;
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(out_dir()))
      temporaries += e.path().filename().string().starts_with(".pkzip-") ? 1 : 0;
    EXPECT_EQ(temporaries, std::string_view(fault).ends_with(":term") ? 0 : 1) << fault;
    EXPECT_EQ(testsupport::ReadFile(dir_ / "LASTREAD.BBS"), last_read) << fault;
    const auto second = Export("");
    ASSERT_EQ(second.exit_code, 0) << fault << second.output;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out_dir()))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"DESKMAIL.QWK"}) << fault;
    EXPECT_NE(testsupport::ReadFile(dir_ / "LASTREAD.BBS"), last_read) << fault;
  }
}

}  // namespace
