// The export end to end, run as a sysop runs it: the built program on a
// board from the test-side writer, no pauses, the screen log, a fixed time
// under libfaketime; the packet opened with the system's unzip and every
// member checked byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "boardwriter/board_writer.h"
#include "support/qwk_expect.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ExpectedHeader;
using testsupport::NdxRecord;
using testsupport::QwkHeader;
using testsupport::QwkTextBlocks;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::ZipMember;

constexpr const char* kFixedTime = "1993-03-07 14:05:00";

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(out_dir());
    auto& b = board_;
    b.config.board_name = "North BBS";
    b.config.board_location = "Northtown";
    b.config.sysop_name = "SAM SYSOP";
    b.users = {{.name = "Sam Sysop", .security = 255},
               {.name = "Joe Blow",
                .location = "SPRINGFIELD",
                .flags = {0x01, 0, 0, 0},
                .security = 50,
                .calls = 12,
                .uploads = 3,
                .downloads = 4,
                .selection_words = {5, 1, 2, 3}}};
    b.areas = {
        {.number = 1, .name = "General"},
        {.number = 2, .name = "Fido Chat Echo Area", .kind = 2, .private_view_security = 200},
        {.number = 3, .name = "Private", .privacy = 1, .private_view_security = 100},
        {.number = 4, .name = "Unselected"},
        {.number = 5, .name = "Elite", .read_security = 100}};
    b.messages = {
        {.area = 1, .number = 2, .subject = "Old", .text = "Already read\r"},
        {.area = 2,
         .number = 1,
         .to = "Joe Blow",
         .subject = "For you",
         .attributes = 8,
         .text = "For Joe\r\n"},
        {.area = 3, .number = 1, .to = "Someone Else", .attributes = 8, .text = "Secret\r"},
        {.area = 1, .number = 3, .reply_to = 2, .to = "All", .subject = "Third", .text = "Third\r"},
        {.area = 4, .number = 1, .text = "Not selected\r"},
        {.area = 5, .number = 1, .text = "Elite only\r"},
        {.area = 2,
         .number = 2,
         .from = "Mary",
         .to = "joe blow",
         .subject = "Again",
         .text = "\x01MSGID: 1\rHi\r"},
    };
    b.last_reads = {{.user = 0}, {.user = 1, .last_read = {{1, 2}}}};
  }

  std::string base_dir() const { return dir_.path() + "/"; }
  std::string out_dir() const { return dir_ / "out"; }
  std::string Qwk(const std::string& name = "DESKMAIL.QWK") const { return out_dir() + "/" + name; }

  void Write() { testsupport::WriteBoard(board_, base_dir()); }

  testsupport::ProgramResult Export(std::vector<std::string> words, bool fixed_time = true) {
    testsupport::ProgramRun run{testsupport::BinPath("deskmail"),
                                std::move(words),
                                {{"RA", dir_.path()},
                                 {"DESKMAIL_DRIVE_Q", out_dir()},
                                 {"DESKMAIL_NOPAUSE", "1"},
                                 {"DESKMAIL_SCREEN", "none"},
                                 {"DESKMAIL_SCREEN_LOG", log_}},
                                {},
                                dir_.path(),
                                ""};
    return testsupport::Run(fixed_time ? testsupport::AtTime(kFixedTime, std::move(run)) : run);
  }

  std::vector<testsupport::Picture> Pictures() { return testsupport::ReadScreenLog(log_); }

  // Status window text: rows 15 to 23, interior columns 5 to 75.
  std::string StatusText(const testsupport::Picture& p) {
    std::string s;
    for (int row = 15; row <= 23; ++row) s += p.Text(row, 5, 75) + "\n";
    return s;
  }

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

TEST_F(ExportTest, PacketHoldsTheNewMessagesByteForByte) {
  Write();
  const std::string headers_before = ReadFile(dir_ / "MSGHDR.BBS");
  const auto r = Export({"Joe", "Blow", "/D:q:\\"});
  ASSERT_EQ(r.exit_code, 0) << r.output;

  const std::string dat = ZipMember(Qwk(), "MESSAGES.DAT");
  ASSERT_EQ(dat.size(), 7u * 128) << testsupport::ZipListing(Qwk());
  EXPECT_EQ(dat.substr(0, 23), "Produced by DeskMail - ");
  std::string expected;
  expected += QwkHeader({.status = '+',
                         .number = 1,
                         .to = "Joe Blow",
                         .from = "Sam Sysop",
                         .subject = "For you",
                         .blocks = 2,
                         .conference = 2});
  expected += QwkTextBlocks("For Joe\xE3");
  expected += QwkHeader({.number = 3,
                         .to = "All",
                         .from = "Sam Sysop",
                         .subject = "Third",
                         .reference = 2,
                         .blocks = 2,
                         .conference = 1});
  expected += QwkTextBlocks("Third\xE3");
  expected += QwkHeader({.number = 2,
                         .to = "joe blow",
                         .from = "Mary",
                         .subject = "Again",
                         .blocks = 2,
                         .conference = 2});
  expected += QwkTextBlocks("Hi\xE3");
  EXPECT_EQ(dat.substr(128), expected);

  EXPECT_EQ(ZipMember(Qwk(), "001.NDX"), NdxRecord(4, 1));
  EXPECT_EQ(ZipMember(Qwk(), "002.NDX"), NdxRecord(2, 2) + NdxRecord(6, 2));
  EXPECT_EQ(ZipMember(Qwk(), "003.NDX"), "<missing>");
  EXPECT_EQ(ZipMember(Qwk(), "PERSONAL.NDX"), NdxRecord(2, 2) + NdxRecord(6, 2));
  const std::string control =
      "North BBS\r\nNorthtown\r\n000-000-0000\r\nSam Sysop, Sysop\r\n00000,DESKMAIL\r\n"
      "03-07-1993,14:05:00\r\nJoe Blow\r\nDEDID\r\n0\r\n0\r\n5\r\n0\r\n*-Empty-*\r\n"
      "1\r\nGeneral\r\n2\r\nFido Chat \r\n3\r\nPrivate\r\n4\r\nUnselected\r\n5\r\n*-Empty-*\r\n"
      "WELCOMEG\r\nNEWSG\r\nSCRIPT0G\r\n0\r\n0\r\nJoe Blow\r\nJoe\r\nSpringfield\r\n555-0100\r\n"
      "555-0101\r\n50\r\n00-00-00\r\n01-02-93\r\n12:34\r\n12\r\n0\r\n0\r\n4\r\n0\r\n3\r\n"
      "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n14:05\r\n03-07-93\r\nNorth BBS\r\n0\r\n";
  EXPECT_EQ(ZipMember(Qwk(), "CONTROL.DAT"), control);
  // Packed with -m: the packet files are gone, only the archive is left.
  EXPECT_EQ(fs::directory_iterator(out_dir())->path().filename(), "DESKMAIL.QWK");

  // Last-read pointers moved to the last exported message of each area.
  const std::string lastread = ReadFile(dir_ / "LASTREAD.BBS");
  ASSERT_EQ(lastread.size(), 800u);
  std::string joe(400, '\0');
  joe[0] = 3;
  joe[2] = 2;
  EXPECT_EQ(lastread.substr(400), joe);

  // Joe's two messages marked received, in that one bit; nothing else changed.
  std::string headers = headers_before;
  headers[1 * 187 + 24] = static_cast<char>(headers[1 * 187 + 24] | 0x10);
  headers[6 * 187 + 24] = static_cast<char>(headers[6 * 187 + 24] | 0x10);
  EXPECT_EQ(ReadFile(dir_ / "MSGHDR.BBS"), headers);
}

TEST_F(ExportTest, ScreenShowsProgressAndRefusals) {
  Write();
  Export({"/NU", "Joe", "Blow", "/D:Q:"});
  const auto pics = Pictures();
  ASSERT_GE(pics.size(), 2u);
  const auto& p = pics[pics.size() - 2];  // the 1500 ms pause after the run
  EXPECT_EQ(p.head, "=== pause 1500");
  auto centred = [&](int row, const std::string& text, std::uint8_t attr) {
    return p.Shows(row + 1, 5 + (71 - static_cast<int>(text.size())) / 2, text, attr);
  };
  EXPECT_TRUE(centred(2, "Creating Q:\\DESKMAIL.QWK packet", 0x1F)) << p.Text(3);
  EXPECT_TRUE(centred(3, "for  Joe Blow, Sec: 50", 0x1F)) << p.Text(4);
  EXPECT_TRUE(centred(4, "Suppressing pointer update", 0x1B));
  EXPECT_TRUE(centred(5, "LinkWatch Disabled", 0x1B));
  EXPECT_TRUE(centred(6, "Please stand by...", 0x1E));
  EXPECT_TRUE(p.Shows(8, 6, "Messages Exported", 0x1F));
  EXPECT_TRUE(p.Shows(8, 24, "   3", 0x1E)) << p.Text(8);
  EXPECT_TRUE(centred(8, "3 messages were exported.", 0x1B));
  // The status window shows the run's console lines; /NU writes no pointers.
  const std::string status = StatusText(p);
  EXPECT_NE(status.find("Exporting msg from Fido Chat Echo Area"), std::string::npos) << status;
  EXPECT_NE(status.find("Insufficient Security - Board Read Sec: 100  User Sec: 50"),
            std::string::npos);
  EXPECT_EQ(status.find("Updating Pointers"), std::string::npos);
  // Someone else's private message and the unselected area leave no line.
  EXPECT_EQ(status.find("Exporting msg from Private"), std::string::npos);
  EXPECT_EQ(status.find("Unselected"), std::string::npos);
}

TEST_F(ExportTest, RefusalLinesForEveryEntryOfAnUnreadableArea) {
  board_.messages = {{.area = 5, .number = 1, .text = "a\r"},
                     {.area = 5, .number = 2, .text = "b\r"},
                     {.area = 1, .number = 9, .text = "c\r"}};
  board_.users[1].flags = {0, 0, 0, 0};
  board_.areas[0].read_flags = {0x01, 0, 0, 0};  // General now needs flag 1
  Write();
  Export({"Joe", "Blow", "/D:Q:\\"});
  const auto pics = Pictures();
  ASSERT_FALSE(pics.empty());
  // Nothing exported: the run pauses on "No New Messages Found."
  const auto& p = pics.front();
  EXPECT_EQ(p.head, "=== pause 2000");
  const std::string status = StatusText(p);
  const std::string pair = "Elite" + std::string(66, ' ') +
                           "\nInsufficient Security - Board Read Sec: 100  User Sec: 50" +
                           std::string(14, ' ') + "\n";
  EXPECT_NE(status.find(pair + pair), std::string::npos) << status;
  EXPECT_NE(status.find("Message Access Denied due to Mismatched Flags"), std::string::npos)
      << status;
}

TEST_F(ExportTest, NoNewMessage) {
  board_.last_reads[1].last_read = {{1, 100}, {2, 100}, {3, 100}, {5, 100}};
  Write();
  const std::string lastread = ReadFile(dir_ / "LASTREAD.BBS");
  Export({"Joe", "Blow", "/D:Q:\\"});
  const auto pics = Pictures();
  ASSERT_FALSE(pics.empty());
  const auto& p = pics.front();
  EXPECT_EQ(p.head, "=== pause 2000");
  const std::string row8 = "0 messages were exported.";
  const std::string row9 = "No New Messages Found.";
  EXPECT_TRUE(p.Shows(9, 5 + (71 - 25) / 2, row8, 0x1B)) << p.Text(9);
  EXPECT_TRUE(p.Shows(10, 5 + (71 - 22) / 2, row9, 0x1D)) << p.Text(10);
  const std::string dat = ReadFile(out_dir() + "/MESSAGES.DAT");
  EXPECT_EQ(dat.size(), 128u);
  EXPECT_EQ(ReadFile(out_dir() + "/PERSONAL.NDX"), "");
  EXPECT_FALSE(fs::exists(out_dir() + "/CONTROL.DAT"));
  EXPECT_FALSE(fs::exists(Qwk()));
  EXPECT_EQ(ReadFile(dir_ / "LASTREAD.BBS"), lastread);
}

TEST_F(ExportTest, NoUpdateKeepsLastReadButMarksReceived) {
  Write();
  const std::string lastread = ReadFile(dir_ / "LASTREAD.BBS");
  const std::string headers = ReadFile(dir_ / "MSGHDR.BBS");
  ASSERT_EQ(Export({"Joe", "Blow", "/NU", "/D:Q:\\"}).exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "LASTREAD.BBS"), lastread);
  EXPECT_NE(ReadFile(dir_ / "MSGHDR.BBS"), headers);
  EXPECT_NE(ZipMember(Qwk(), "MESSAGES.DAT"), "<missing>");
}

TEST_F(ExportTest, LinkWatchModeChangesOnlyTheFirstBlock) {
  Write();
  ASSERT_EQ(Export({"Joe", "Blow", "/NU", "/D:Q:\\"}).exit_code, 0);
  const std::string normal = ZipMember(Qwk(), "MESSAGES.DAT");
  fs::remove(Qwk());
  Write();
  ASSERT_EQ(Export({"Joe", "Blow", "/NU", "/NS", "/D:Q:\\"}).exit_code, 0);
  const std::string linkwatch = ZipMember(Qwk(), "MESSAGES.DAT");
  ASSERT_EQ(linkwatch.size(), normal.size());
  EXPECT_EQ(linkwatch.substr(0, 8), "RereVazo");
  EXPECT_EQ(linkwatch.substr(128), normal.substr(128));
  EXPECT_NE(linkwatch.substr(0, 128), normal.substr(0, 128));
}

TEST_F(ExportTest, OlderPacketsRenamed) {
  Write();
  for (const char* name : {"DESKMAIL.QWK", "DESKMAIL.QW1", "DESKMAIL.QW2"}) {
    testsupport::WriteFile(out_dir() + "/" + name, name);
  }
  ASSERT_EQ(Export({"Joe", "Blow", "/NU", "/D:Q:\\"}).exit_code, 0);
  EXPECT_EQ(ReadFile(out_dir() + "/DESKMAIL.QW3"), "DESKMAIL.QWK");
  EXPECT_NE(ZipMember(Qwk(), "MESSAGES.DAT"), "<missing>");

  for (int i = 3; i <= 9; ++i)
    testsupport::WriteFile(out_dir() + "/DESKMAIL.QW" + std::to_string(i), "x");
  testsupport::WriteFile(Qwk(), "older");
  ASSERT_EQ(Export({"Joe", "Blow", "/NU", "/D:Q:\\"}).exit_code, 0);
  EXPECT_EQ(ReadFile(out_dir() + "/DESKMAIL.Q10"), "older");
}

TEST_F(ExportTest, AllOlderNamesTakenBuildsNothing) {
  Write();
  testsupport::WriteFile(Qwk(), "older");
  for (int i = 1; i <= 99; ++i) {
    testsupport::WriteFile(
        out_dir() + (i < 10 ? "/DESKMAIL.QW" : "/DESKMAIL.Q") + std::to_string(i), "x");
  }
  ASSERT_EQ(Export({"Joe", "Blow", "/D:Q:\\"}).exit_code, 0);
  EXPECT_EQ(ReadFile(Qwk()), "older");
  EXPECT_FALSE(fs::exists(out_dir() + "/MESSAGES.DAT"));
}

TEST_F(ExportTest, DosMessageBasePathOnAMappedDriveInLowerCase) {
  // CONFIG.RA names M:\RA\MSGBASE; the host holds ra/msgbase in lower case.
  // (Not C:, which on Windows holds the test's own directories.)
  TempDir drive;
  fs::create_directories(drive / "ra/msgbase");
  board_.config.message_base_path = "M:\\RA\\MSGBASE";
  testsupport::WriteBoard(board_, base_dir(), drive / "ra/msgbase/");
  for (const auto& e : fs::directory_iterator(drive / "ra/msgbase")) {
    std::string lower = e.path().filename().string();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(e.path(), e.path().parent_path() / lower);
  }
  const auto r = testsupport::Run({testsupport::BinPath("deskmail"),
                                   {"Joe", "Blow", "/D:Q:\\"},
                                   {{"RA", dir_.path()},
                                    {"DESKMAIL_DRIVE_M", drive.path()},
                                    {"DESKMAIL_DRIVE_Q", out_dir()},
                                    {"DESKMAIL_NOPAUSE", "1"},
                                    {"DESKMAIL_SCREEN", "none"}},
                                   {},
                                   dir_.path(),
                                   ""});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(ZipMember(Qwk(), "PERSONAL.NDX"), NdxRecord(2, 2) + NdxRecord(6, 2));
  EXPECT_EQ(ReadFile(drive / "ra/msgbase/lastread.bbs").substr(400, 4),
            std::string("\x03\x00\x02\x00", 4));
}

}  // namespace
