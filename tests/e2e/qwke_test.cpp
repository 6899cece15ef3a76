// Extended (QWKE) packets end to end: an export with /X checked member by
// member, and replies whose text begins with a whole subject or addressee,
// posted by the built program and compared file for file with the base the
// test-side writer makes of the expected messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/import_run.h"
#include "support/qwk_expect.h"
#include "support/reply_packet.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ExpectedHeader;
using testsupport::MessageSpec;
using testsupport::NdxRecord;
using testsupport::QwkHeader;
using testsupport::QwkLines;
using testsupport::QwkTextBlocks;
using testsupport::ReplySpec;
using testsupport::TempDir;
using testsupport::ZipListing;
using testsupport::ZipMember;

const std::string kE3 = "\xE3";
// 60 characters, 33 and 33.
const std::string kLongSubject = "Minutes of the committee meeting held on the third of March";
const std::string kLongTo = "Maximilian Bartholomew Fitzgerald";
const std::string kLongFrom = "Alexandria Montgomery-Wellingtons";

class QwkeExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(out_dir());
    auto& b = board_;
    b.users = {{.name = "Sam Sysop", .security = 255},
               {.name = "Joe Blow", .handle = "Joey", .security = 50, .selection_words = {1, 2}}};
    b.areas = {{.number = 1, .name = "General"},
               {.number = 2, .name = "Fido Chat", .kind = 2, .privacy = 2, .options = 0x08},
               {.number = 3, .name = "Private", .privacy = 1},
               {.number = 4, .name = "Announce", .write_security = 100},
               {.number = 5, .name = "Rules", .privacy = 3},
               {.number = 7, .name = "Elite", .read_security = 100}};
    b.messages = {
        {.area = 1,
         .number = 1,
         .from = "Sam Sysop",
         .to = "All",
         .subject = kLongSubject,
         .text = std::string(60, 'm') + "\r"},
        {.area = 1, .number = 2, .from = kLongFrom, .to = kLongTo, .subject = "Hi", .text = "Hi\r"},
        {.area = 2,
         .number = 1,
         .from = "Mary",
         .to = "Joe Blow",
         .subject = "Echo",
         .text = "E\r"},
    };
    testsupport::WriteBoard(board_, dir_.path() + "/");
  }

  std::string out_dir() const { return dir_ / "out"; }
  std::string Qwk() const { return out_dir() + "/DESKMAIL.QWK"; }

  void Export(std::vector<std::string> words) {
    words.insert(words.begin(), {"Joe", "Blow", "/D:Q:\\"});
    const auto r = testsupport::Run({testsupport::BinPath("deskmail"),
                                     words,
                                     {{"RA", dir_.path()},
                                      {"DESKMAIL_DRIVE_Q", out_dir()},
                                      {"DESKMAIL_NOPAUSE", "1"},
                                      {"DESKMAIL_SCREEN", "none"},
                                      {"DESKMAIL_SCREEN_LOG", log_}},
                                     {},
                                     dir_.path(),
                                     ""});
    ASSERT_EQ(r.exit_code, 0) << r.output;
  }

  // MESSAGES.DAT after its producer block, the three messages with the
  // given texts and block counts.
  static std::string Messages(const std::string (&texts)[3], const int (&blocks)[3]) {
    return QwkHeader({.number = 1,
                      .to = "All",
                      .from = "Sam Sysop",
                      .subject = kLongSubject,
                      .blocks = blocks[0],
                      .conference = 1}) +
           QwkTextBlocks(texts[0]) +
           QwkHeader({.number = 2,
                      .to = kLongTo,
                      .from = kLongFrom,
                      .subject = "Hi",
                      .blocks = blocks[1],
                      .conference = 1}) +
           QwkTextBlocks(texts[1]) +
           QwkHeader({.number = 1,
                      .to = "Joe Blow",
                      .from = "Mary",
                      .subject = "Echo",
                      .blocks = blocks[2],
                      .conference = 2}) +
           QwkTextBlocks(texts[2]);
  }

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

// Without /X the packet is plain: no extended files, the long fields cut in
// the header blocks only. The pointers stay (/NU) for the /X run after it.
TEST_F(QwkeExportTest, PlainPacketWithoutTheOption) {
  Export({"/NU"});
  EXPECT_EQ(ZipListing(Qwk()), "001.NDX\n002.NDX\nCONTROL.DAT\nMESSAGES.DAT\nPERSONAL.NDX\n");
  const std::string texts[3] = {std::string(60, 'm') + kE3, "Hi" + kE3, "E" + kE3};
  EXPECT_EQ(ZipMember(Qwk(), "MESSAGES.DAT").substr(128), Messages(texts, {2, 2, 2}));
  EXPECT_EQ(ZipMember(Qwk(), "001.NDX"), NdxRecord(2, 1) + NdxRecord(4, 1));
}

TEST_F(QwkeExportTest, ExtendedPacketMemberByMember) {
  Export({"/x"});
  EXPECT_EQ(ZipListing(Qwk()),
            "001.NDX\n002.NDX\nCONTROL.DAT\nDOOR.ID\nMESSAGES.DAT\nPERSONAL.NDX\nTOREADER.EXT\n");
  // Every area CONTROL.DAT names: selected (a), public or private only (O,
  // P), no write right or no messages taken (R), echomail (E), aliases (H).
  EXPECT_EQ(ZipMember(Qwk(), "TOREADER.EXT"),
            "ALIAS Joey\r\nAREA 1 a\r\nAREA 2 aOEH\r\nAREA 3 P\r\nAREA 4 R\r\nAREA 5 R\r\n"
            "AREA 7 R\r\n");
  EXPECT_EQ(ZipMember(Qwk(), "DOOR.ID"),
            "DOOR = DeskMail\r\nVERSION = 3.0\r\nSYSTEM = RA\r\nCONTROLNAME = DESKMAIL\r\n");

  // The whole fields that do not fit go first, each its own line; with them
  // the first message takes two text blocks instead of one.
  const std::string texts[3] = {"Subject: " + kLongSubject + kE3 + std::string(60, 'm') + kE3,
                                "To: " + kLongTo + kE3 + "From: " + kLongFrom + kE3 + "Hi" + kE3,
                                "E" + kE3};
  const std::string dat = ZipMember(Qwk(), "MESSAGES.DAT");
  ASSERT_EQ(dat.size(), 8u * 128);
  EXPECT_EQ(dat.substr(128), Messages(texts, {3, 2, 2}));
  EXPECT_EQ(ZipMember(Qwk(), "001.NDX"), NdxRecord(2, 1) + NdxRecord(5, 1));
  EXPECT_EQ(ZipMember(Qwk(), "002.NDX"), NdxRecord(7, 2));
  EXPECT_EQ(ZipMember(Qwk(), "PERSONAL.NDX"), NdxRecord(7, 2));
  // Packed with -m: nothing but the archive is left.
  EXPECT_EQ(fs::directory_iterator(out_dir())->path().filename(), "DESKMAIL.QWK");
}

// A link in an extended file's place stops an extended export before any
// file is written; a plain export does not write those files and goes on.
TEST_F(QwkeExportTest, LinkInAnExtendedFilesPlace) {
  const std::string outside = dir_ / "outside";
  testsupport::WriteFile(outside, "keep");
  std::error_code no_link;
  fs::create_symlink(outside, out_dir() + "/door.id", no_link);
  if (no_link) GTEST_SKIP() << "this host makes no symbolic links: " << no_link.message();
  Export({"/X", "/NU"});
  EXPECT_FALSE(fs::exists(Qwk()));
  EXPECT_EQ(testsupport::ReadFile(outside), "keep");
  Export({"/NU"});
  EXPECT_TRUE(fs::exists(Qwk()));
  EXPECT_EQ(testsupport::ReadFile(outside), "keep");
}

constexpr std::uint16_t kLocalArea = 1, kNetmailArea = 3;

class QwkeImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.config.net_addresses[0] = {2, 280, 4, 0};
    board_.areas = {{.number = kLocalArea, .name = "General"},
                    {.number = kNetmailArea, .name = "Netmail", .kind = 1}};
    board_.messages = {{.area = kLocalArea, .number = 1, .text = "Welcome\r"}};
    board_.info.low = 1;
    testsupport::WriteBoard(board_, dir_.path() + "/");
  }

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

ReplySpec Reply(std::string subject, std::string text, std::uint16_t conference = kLocalArea) {
  return {.subject = std::move(subject), .conference = conference, .text = std::move(text)};
}

MessageSpec Posted(int number, std::string subject, std::string text) {
  return {.area = kLocalArea,
          .number = number,
          .from = "Joe Blow",
          .to = "Sam Sysop",
          .subject = std::move(subject),
          .attributes = 0x40,
          .text = std::move(text)};
}

TEST_F(QwkeImportTest, WholeSubjectAndAddresseeTakenOtherLinesStayText) {
  const std::string subject80 = kLongSubject + " and after it";  // 73, cut to 72
  ReplySpec to_long =
      Reply("Re: Hi", QwkLines({"To: MAXIMILIAN BARTHOLOMEW FITZGERALD", "", "Hi"}));
  to_long.to = "MAXIMILIAN BARTHOLOMEW FITZGERALD";  // cut to 25 in the block
  MessageSpec to_posted = Posted(4, "Re: Hi", "Hi\r\n");
  to_posted.to = kLongTo;

  ReplySpec net = Reply(
      kLongSubject, QwkLines({"Subject: " + kLongSubject, "", "NET> 1:2/3", "Hi"}), kNetmailArea);
  const MessageSpec net_posted{.area = kNetmailArea,
                               .number = 8,
                               .from = "Joe Blow",
                               .to = "Sam Sysop",
                               .subject = kLongSubject,
                               .attributes = 0x46,
                               .dest_net = 2,
                               .dest_node = 3,
                               .orig_net = 280,
                               .orig_node = 4,
                               .dest_zone = 1,
                               .orig_zone = 2,
                               .text = "NET> 1:2/3\r\nHi\r\n"};

  const std::vector<ReplySpec> replies = {
      // As an extended-packet reader writes a long subject.
      Reply(kLongSubject, "Subject: " + kLongSubject + kE3 + kE3 + "Hello" + kE3),
      Reply(subject80, QwkLines({"Subject: " + subject80, "", "Cut"})),
      to_long,
      // Lines that do not continue the header's field stay text.
      Reply("Re: Hello", QwkLines({"Subject: Something else, and long enough", "", "A"})),
      Reply("Re: Hello", QwkLines({"Subject: Re: Hello there", "B"})),
      Reply(kLongSubject, QwkLines({"From: " + kLongFrom, "Subject: " + kLongSubject, "C"})),
      net,
  };
  const std::vector<MessageSpec> posted = {
      Posted(2, kLongSubject, "Hello\r\n"),
      Posted(3, subject80.substr(0, 72), "Cut\r\n"),
      to_posted,
      Posted(5, "Re: Hello", "Subject: Something else, and long enough\r\n\r\nA\r\n"),
      Posted(6, "Re: Hello", "Subject: Re: Hello there\r\nB\r\n"),
      Posted(7, kLongSubject.substr(0, 24),  // the block's 25, without the blank that ends them
             "From: " + kLongFrom + "\r\nSubject: " + kLongSubject + "\r\nC\r\n"),
      net_posted,
  };
  testsupport::MakeReplyPacket(dir_.path(), "NORTHBBS", replies);
  const auto r = testsupport::RunImport(dir_.path(), log_, {"/R", "/F:NORTHBBS"});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  testsupport::ExpectBaseHolds(dir_.path(), board_, posted);
}

}  // namespace
