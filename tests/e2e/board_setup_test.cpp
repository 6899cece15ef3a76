// The board set-up end to end: the one message of the first step that fails,
// on its row, and the exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "boardwriter/board_writer.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

using testsupport::Picture;
using testsupport::ProgramResult;
using testsupport::TempDir;

class BoardSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.users = {{.name = "Sam Sysop"}, {.name = "JOE BLOW"}};
    board_.areas = {{.number = 1, .name = "General"}};
    board_.messages = {{.area = 1, .number = 1, .text = "Hi\r"}};
    board_.last_reads = {{.user = 0}, {.user = 1}};
  }
  void Write() { testsupport::WriteBoard(board_, dir_.path() + "/"); }
  ProgramResult Run(std::vector<std::string> args) {
    return testsupport::Run({testsupport::BinPath("deskmail"),
                             std::move(args),
                             {{"RA", dir_.path()},
                              {"DESKMAIL_NOPAUSE", "1"},
                              {"DESKMAIL_SCREEN", "none"},
                              {"DESKMAIL_SCREEN_LOG", log_}},
                             {},
                             dir_.path(),
                             ""});
  }
  std::vector<Picture> Pictures() { return testsupport::ReadScreenLog(log_); }
  void Remove(const std::string& name) { std::filesystem::remove(dir_ / name); }
  // The banner's interior row r is screen row r + 1; a text of length L is
  // centred from column 5 + (71 - L) / 2.
  static bool Centred(const Picture& p, int row, const std::string& text, std::uint8_t attr) {
    const int len = static_cast<int>(text.size() > 71 ? 71 : text.size());
    return p.Shows(row + 1, 5 + (71 - len) / 2, text.substr(0, 71), attr);
  }

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

TEST_F(BoardSetUpTest, CompleteBoardReachesTheNormalEnd) {
  Write();
  const auto r = Run({"joe", "blow"});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const auto pics = Pictures();
  ASSERT_GE(pics.size(), 2u);
  EXPECT_EQ(pics[pics.size() - 2].head, "=== pause 1500");
  EXPECT_EQ(pics.back().head, "=== end 0");
}

TEST_F(BoardSetUpTest, EachMissingFileShowsItsMessage) {
  const std::string dir = dir_.path() + "/";
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"CONFIG.RA", " Unable to locate/open " + dir_.path() + "\\CONFIG.RA "},
      {"USERS.BBS", " Unable to locate/open " + dir + "USERS.BBS "},
      {"USERSXI.BBS", " Unable to locate/open " + dir + "USERSXI.BBS "},
      {"LASTREAD.BBS", " Unable to locate/open " + dir + "LASTREAD.BBS "},
      {"MSGIDX.BBS", " Unable to locate/open " + dir + "MSGIDX.BBS "},
      {"MSGHDR.BBS", " Unable to locate/open " + dir + "MSGHDR.BBS "},
      {"MESSAGES.RA", " Unable to locate/open " + dir_.path() + "\\MESSAGES.RA"},
  };
  for (const auto& c : cases) {
    Write();
    Remove(c.file);
    std::filesystem::remove(log_);
    const auto r = Run({"Joe", "Blow"});
    EXPECT_EQ(r.exit_code, 0) << c.file;
    const auto pics = Pictures();
    ASSERT_EQ(pics.size(), 2u) << c.file;
    EXPECT_EQ(pics[0].head, "=== pause 2500") << c.file;
    EXPECT_TRUE(Centred(pics[0], 7, c.message, 0x70)) << c.file << ": " << pics[0].Text(8);
  }
}

TEST_F(BoardSetUpTest, OnlyTheFirstFailingStepIsShown) {
  Write();
  Remove("MSGHDR.BBS");
  Remove("MESSAGES.RA");
  Remove("MSGTXT.BBS");
  Run({"Joe", "Blow"});
  const auto pics = Pictures();
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_TRUE(Centred(pics[0], 7, " Unable to locate/open " + dir_.path() + "/MSGHDR.BBS ", 0x70))
      << pics[0].Text(8);
}

TEST_F(BoardSetUpTest, MissingExtensionFileReportedEvenForUnknownUser) {
  Write();
  Remove("USERSXI.BBS");
  Run({"Nobody"});
  const Picture p = Pictures().at(0);
  EXPECT_TRUE(Centred(p, 7, " Unable to locate/open " + dir_.path() + "/USERSXI.BBS ", 0x70))
      << p.Text(8);
}

TEST_F(BoardSetUpTest, UnknownUserOnRowEight) {
  Write();
  const auto r = Run({"/NU", "nobody", "HERE"});
  EXPECT_EQ(r.exit_code, 0);
  const auto pics = Pictures();
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[0].head, "=== pause 2500");
  EXPECT_TRUE(Centred(pics[0], 8, "  Nobody Here not found in user file. ", 0x70))
      << pics[0].Text(9);
}

TEST_F(BoardSetUpTest, ImportModeTouchesNoUserFile) {
  Write();
  Remove("USERS.BBS");
  Remove("USERSXI.BBS");
  Remove("LASTREAD.BBS");
  testsupport::WriteFile(dir_ / "X.REP", "");
  const auto r = Run({"/R", "/F:X"});
  EXPECT_EQ(r.exit_code, 0);
  // The set-up passes; the empty packet then fails to unpack.
  EXPECT_EQ(Pictures().at(0).head, "=== pause 3000");
  EXPECT_EQ(Pictures().at(0).Text(8).find("Unable to locate/open"), std::string::npos);
}

TEST_F(BoardSetUpTest, ShortFilesEndAsRunTimeErrors) {
  board_.last_read_records = 1;  // no record for Joe, the second user
  Write();
  auto r = Run({"Joe", "Blow"});
  EXPECT_EQ(r.exit_code, 100);
  EXPECT_NE(r.output.find("Runtime error 100"), std::string::npos) << r.output;
  EXPECT_EQ(Pictures().back().head, "=== error 100");

  board_.last_read_records.reset();
  board_.area_records = 199;
  Write();
  EXPECT_EQ(Run({"Joe", "Blow"}).exit_code, 100);

  board_.area_records = 200;
  Write();
  testsupport::WriteFile(dir_ / "CONFIG.RA", std::string(100, '\0'));
  EXPECT_EQ(Run({"Joe", "Blow"}).exit_code, 100);

  Write();
  Remove("MSGTXT.BBS");
  EXPECT_EQ(Run({"Joe", "Blow"}).exit_code, 2);
  Write();
  Remove("MSGINFO.BBS");
  EXPECT_EQ(Run({"Joe", "Blow"}).exit_code, 2);
}

TEST_F(BoardSetUpTest, LongMessageCutAt71Columns) {
  const std::string deep = dir_ / std::string(40, 'd');
  std::filesystem::create_directory(deep);
  board_.config.message_base_path = deep + "/";
  testsupport::WriteBoard(board_, dir_.path() + "/", deep + "/");
  Remove(std::string(40, 'd') + "/LASTREAD.BBS");
  Run({"Joe", "Blow"});
  const auto pics = Pictures();
  ASSERT_FALSE(pics.empty());
  const std::string full = " Unable to locate/open " + deep + "/LASTREAD.BBS ";
  ASSERT_GT(full.size(), 71u);
  EXPECT_TRUE(pics[0].Shows(8, 5, full.substr(0, 71), 0x70)) << pics[0].Text(8);
}

}  // namespace
