// The import end to end, run as a sysop runs it: a reply packet made with
// the companion PKZIP.EXE from a reply file of test-side blocks, the built
// program on a board from the test-side writer, no pauses, the screen log, a
// fixed time under libfaketime; the message base then compared file for
// file with the base the test-side writer makes of the expected messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "boardwriter/board_writer.h"
#include "support/fake_program.h"
#include "support/import_run.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MessageSpec;
using testsupport::QwkLines;
using testsupport::ReadFile;
using testsupport::ReplySpec;
using testsupport::TempDir;

using testsupport::kBaseFiles;

MessageSpec Posted(int area, int number, std::string text, std::string from = "Joe Blow") {
  return testsupport::PostedReply(area, number, std::move(text), std::move(from));
}

// The board's own address in the origin fields.
MessageSpec FromBoard(MessageSpec m) {
  m.orig_zone = 2;
  m.orig_net = 280;
  m.orig_node = 4;
  return m;
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& b = board_;
    b.config.net_addresses[0] = {2, 280, 4, 0};
    b.config.default_origin = "The North BBS";
    b.areas = {{.number = 1, .name = "General"},
               {.number = 2, .name = "Fido Chat", .kind = 2, .options = 1},
               {.number = 3, .name = "Netmail", .kind = 1}};
    b.messages = {{.area = 1, .number = 1, .text = "Welcome\r"},
                  {.area = 2, .number = 2, .text = "Echo\r"}};
    b.info.low = 1;
  }

  std::string Dir() const { return dir_.path() + "/"; }
  void WriteBoard() { testsupport::WriteBoard(board_, Dir()); }

  // Writes NAME.MSG and packs it into NAME.REP with the companion PKZIP.EXE,
  // which deletes the reply file once it is packed.
  void MakePacket(const std::string& name, const std::vector<ReplySpec>& replies,
                  const std::string& member = "") {
    testsupport::MakeReplyPacket(dir_.path(), name, replies, member);
  }

  testsupport::ProgramResult Import(std::vector<std::string> words) {
    return testsupport::RunImport(dir_.path(), log_, words);
  }

  // The base the program must leave: the board's messages and the posted
  // ones, written by the test side into a directory of its own.
  void ExpectBase(const std::vector<MessageSpec>& posted) {
    testsupport::ExpectBaseHolds(dir_.path(), board_, posted);
  }

  std::vector<testsupport::Picture> Pictures() { return testsupport::ReadScreenLog(log_); }
  // The picture taken at the first pause of that length.
  testsupport::Picture PauseOf(int ms) {
    for (const auto& p : Pictures()) {
      if (p.head == "=== pause " + std::to_string(ms)) return p;
    }
    ADD_FAILURE() << "no pause of " << ms;
    return {};
  }
  static std::string Rows(const testsupport::Picture& p, int from, int to) {
    std::string s;
    for (int row = from; row <= to; ++row) s += p.Text(row, 5, 75) + "\n";
    return s;
  }
  static bool Centred(const testsupport::Picture& p, int banner_row, const std::string& text,
                      std::uint8_t attr) {
    return p.Shows(banner_row + 1, 5 + (71 - static_cast<int>(text.size())) / 2, text, attr);
  }

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

TEST_F(ImportTest, PostsEveryReplyByteForByte) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.to = "SAM SYSOP",
                           .from = "JOE BLOW",
                           .subject = "Re: Welcome",
                           .reference = "1",
                           .conference = 1,
                           .text = QwkLines({"Thanks for the welcome.", "---", "tagline"})},
                          {.status = '*',
                           .to = "ALL",
                           .from = "JOE BLOW",
                           .subject = "Echo reply",
                           .conference = 2,
                           .text = QwkLines({"Hi all \x01\xAE"})},
                          {.to = "FAR AWAY",
                           .from = "JOE BLOW",
                           .subject = "Netmail",
                           .conference = 3,
                           .text = QwkLines({"NET> 1:2/3", "Hello"})}});
  const auto r = Import({"/R", "/F:northbbs"});
  ASSERT_EQ(r.exit_code, 0) << r.output;

  MessageSpec local = Posted(1, 3, "Thanks for the welcome.\r\n---\r\ntagline\r\n");
  local.reply_to = 1;
  local.subject = "Re: Welcome";
  MessageSpec echo =
      FromBoard(Posted(2, 4, "Hi all ~#\r\n\r---\r * Origin: The North BBS (2:280/4)\r"));
  echo.to = "All";
  echo.subject = "Echo reply";
  echo.attributes = 0x68;
  MessageSpec net = FromBoard(Posted(3, 5, "NET> 1:2/3\r\nHello\r\n"));
  net.to = "Far Away";
  net.subject = "Netmail";
  net.attributes = 0x46;
  net.dest_zone = 1;
  net.dest_net = 2;
  net.dest_node = 3;
  ExpectBase({local, echo, net});
  EXPECT_EQ(ReadFile(dir_ / "ECHOMAIL.BBS"), std::string("\x03\x00", 2));
  EXPECT_EQ(ReadFile(dir_ / "NETMAIL.BBS"), std::string("\x04\x00", 2));
  EXPECT_FALSE(fs::exists(dir_ / "DM.WRK"));
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));  // saved without /K

  const auto p = PauseOf(1500);  // after the run
  EXPECT_TRUE(Centred(p, 1, "Processing reply packet NORTHBBS.REP", 0x1B)) << p.Text(2);
  EXPECT_TRUE(Centred(p, 2, "Saving .REP file when finished", 0x1F));
  EXPECT_TRUE(Centred(p, 3, "Stripping Low ASCII characters", 0x1F));
  EXPECT_TRUE(Centred(p, 4, "Stripping High ASCII characters", 0x1F));
  EXPECT_TRUE(Centred(p, 5, "Leaving Tear/Taglines", 0x1F));
  EXPECT_TRUE(Centred(p, 6, "Not Marking Echomail as Exported", 0x1F));
  const std::string status = Rows(p, 15, 23);
  EXPECT_NE(status.find("Posting message #5 to Netmail - Board 3 NetMail"), std::string::npos)
      << status;
  EXPECT_NE(status.find("Joe Blow                   Far Away                   Netmail"),
            std::string::npos);
}

// The program's own clock setting, without libfaketime, dates a posting as
// the faked host clock does.
TEST_F(ImportTest, TheClockSettingDatesThePostings) {
  WriteBoard();
  MakePacket(
      "NORTHBBS",
      {{.to = "SAM SYSOP", .from = "JOE BLOW", .conference = 1, .text = QwkLines({"Dated"})}});
  const auto r = testsupport::Run({testsupport::BinPath("deskmail"),
                                   {"/R", "/F:NORTHBBS"},
                                   {{"RA", dir_.path()},
                                    {"DESKMAIL_CLOCK", testsupport::kImportClock},
                                    {"DESKMAIL_NOPAUSE", "1"},
                                    {"DESKMAIL_SCREEN", "none"}},
                                   {},
                                   dir_.path(),
                                   ""});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ExpectBase({Posted(1, 3, "Dated\r\n")});
}

TEST_F(ImportTest, OptionsStripKeepAndDelete) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.to = "ALL",
                           .conference = 2,
                           .text = QwkLines({"Hi \x07\x01\xAE", "---", "... tagline"})}});
  const auto r = Import({"/R", "/F:NORTHBBS.REP", "/K", "/S", "/E", "/H", "/L", "/NOVIA"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  MessageSpec echo = FromBoard(
      // With /L the low characters stay, all but 0x01, which would start a
      // network control line.
      Posted(2, 3, "Hi \x07~\xAE\r\n--- DeskMail\r\n * Origin: The North BBS (2:280/4)\r"));
  echo.to = "All";
  ExpectBase({echo});
  EXPECT_EQ(ReadFile(dir_ / "ECHOMAIL.BBS"), std::string("\x02\x00", 2));  // listed even with /E
  EXPECT_FALSE(fs::exists(dir_ / "NORTHBBS.REP"));
  EXPECT_FALSE(fs::exists(dir_ / "DM.WRK"));
  const auto p = PauseOf(1500);
  EXPECT_TRUE(Centred(p, 2, "Deleting .REP file when finished", 0x1F));
  EXPECT_TRUE(Centred(p, 3, "Leaving Low ASCII characters", 0x1F));
  EXPECT_TRUE(Centred(p, 4, "Leaving High ASCII characters", 0x1F));
  EXPECT_TRUE(Centred(p, 5, "Stripping Tear/Taglines", 0x1F));
  EXPECT_TRUE(Centred(p, 6, "Marking Echomail as Exported", 0x1F));
}

TEST_F(ImportTest, CorruptSecondReplyKeepsTheFirstAndErasesThePacket) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.conference = 1, .text = "first"},
                          {.block_count = "x", .conference = 1, .text = "second"}});
  const auto r = Import({"/R", "/F:NORTHBBS", "/K"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ExpectBase({Posted(1, 3, "first")});
  EXPECT_NE(Rows(PauseOf(2500), 15, 23).find("NORTHBBS.MSG is corrupt - processing aborted"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "DM.WRK"));
  // The clean-up runs as after a normal end: with /K the packet goes too.
  EXPECT_FALSE(fs::exists(dir_ / "NORTHBBS.REP"));
}

TEST_F(ImportTest, ReplyToNoAreaIsPassedOverAndKeepsThePacket) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.conference = 9, .text = "lost?"}, {.conference = 1, .text = "kept"}});
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS", "/K"}).exit_code, 0);
  ExpectBase({Posted(1, 3, "kept")});
  EXPECT_NE(Rows(PauseOf(2500), 15, 23).find("Conference 9 is no message area: reply not posted"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "DM.WRK"));
  // A reply the board has not got is still in the packet: /K keeps it.
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));
  EXPECT_NE(Rows(PauseOf(1500), 15, 23).find("NORTHBBS.REP kept: not every reply in it was posted"),
            std::string::npos)
      << Rows(PauseOf(1500), 15, 23);
}

TEST_F(ImportTest, UnpackingFailuresLeaveEverythingInPlace) {
  struct Case {
    std::string name;
    std::function<void()> make;
  };
  WriteBoard();
  std::vector<std::string> before;
  for (const char* f : kBaseFiles) before.push_back(ReadFile(dir_ / f));
  const Case cases[] = {
      {"missing member", [&] { MakePacket("NORTHBBS", {{.text = "x"}}, "OTHER.MSG"); }},
      {"damaged packet",
       [&] { testsupport::WriteFile(dir_ / "NORTHBBS.REP", "PK\x03\x04 this is no archive"); }},
  };
  for (const Case& c : cases) {
    c.make();
    const auto r = Import({"/R", "/F:NORTHBBS"});
    ASSERT_EQ(r.exit_code, 0) << c.name << r.output;
    const auto p = PauseOf(3000);
    EXPECT_NE(Rows(p, 8, 20).find("  Decompression failed!  "), std::string::npos)
        << c.name << Rows(p, 8, 20);
    EXPECT_TRUE(fs::is_directory(dir_ / "DM.WRK")) << c.name;
    EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP")) << c.name;
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(ReadFile(dir_ / kBaseFiles[i]), before[i]) << c.name;
    fs::remove(log_);
  }
}

TEST_F(ImportTest, WorkDirectoryThatCannotBeMadeUnpacksNothing) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.text = "x"}});
  testsupport::WriteFile(dir_ / "DM.WRK", "a plain file");
  testsupport::WriteFile(dir_ / "NORTHBBS.MSG", "precious");
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS"}).exit_code, 0);
  const auto p = PauseOf(3000);
  const std::string text = "Could not open " + dir_.path() + "\\DM.WRK\\NORTHBBS.MSG";
  EXPECT_TRUE(Centred(p, 2, text.substr(0, 71), 0x70)) << p.Text(3);
  EXPECT_EQ(ReadFile(dir_ / "NORTHBBS.MSG"), "precious");
  EXPECT_EQ(ReadFile(dir_ / "DM.WRK"), "a plain file");
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));
}

TEST_F(ImportTest, ReplyFileThatCannotBeOpened) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.text = "x"}});
  // An unpacker in the current directory wins the search; this one extracts nothing.
  testsupport::WriteFakeProgram(dir_ / "PKUNZIP.EXE", {testsupport::fake::Exit(0)});
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS"}).exit_code, 0);
  const auto p = PauseOf(3000);
  const std::string text = "Could not open " + dir_.path() + "\\DM.WRK\\NORTHBBS.MSG";
  EXPECT_TRUE(Centred(p, 2, text.substr(0, 71), 0x70)) << p.Text(3);
  EXPECT_TRUE(fs::is_directory(dir_ / "DM.WRK"));
}

TEST_F(ImportTest, LeftoverWorkDirectory) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.text = "fresh"}});
  // Reply files of an earlier run are erased before the unpacking.
  fs::create_directory(dir_ / "DM.WRK");
  testsupport::WriteFile(dir_ / "DM.WRK/NORTHBBS.MSG", "old");
  testsupport::WriteFile(dir_ / "DM.WRK/OLDER.MSG", "old");
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS"}).exit_code, 0);
  ExpectBase({Posted(1, 3, "fresh")});
  EXPECT_FALSE(fs::exists(dir_ / "DM.WRK"));

  // Anything else in it ends the program before the unpacking.
  fs::create_directory(dir_ / "DM.WRK");
  testsupport::WriteFile(dir_ / "DM.WRK/KEEP.TXT", "mine");
  const auto r = Import({"/R", "/F:NORTHBBS"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("Runtime error "), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(dir_ / "DM.WRK/KEEP.TXT"), "mine");
}

}  // namespace
