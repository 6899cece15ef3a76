// The check-only import (/V) end to end (support/import_fixture.h): a packet
// with replies of every kind judged, the board's directory, which is also
// the current one, left byte for byte as it was, and each reply's line
// saying what the import without /V then does with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/directory_bytes.h"
#include "support/import_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReplySpec;

constexpr std::uint16_t kGeneral = 1, kNews = 2, kNoArea = 9;

class CheckOnlyImportTest : public testsupport::ImportFixture {
 protected:
  void SetUp() override {
    board_.users = {{.name = "Sam Sysop", .security = 1000}, {.name = "Joe Blow"}};
    board_.areas = {{.number = kGeneral, .name = "General"},
                    {.number = kNews, .name = "News", .write_security = 200}};
    board_.messages = {{.area = kGeneral, .number = 1, .text = "Welcome\r"},
                       {.area = kGeneral, .number = 2, .text = "Rules\r"}};
    board_.info.low = 1;
  }

  // A run whose screen log holds its own pictures only.
  int ImportAlone(const std::vector<std::string>& words) const {
    fs::remove(log_);
    return Import(words).exit_code;
  }

  // The banner's row of the last picture: its settings window.
  std::string BannerRow(int banner_row) const {
    const auto pictures = testsupport::ReadScreenLog(log_);
    if (pictures.empty()) return {};
    std::string text = pictures.back().Text(banner_row + 1, 5, 75);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

TEST_F(CheckOnlyImportTest, ChangesNothingAndSaysWhatTheImportThenDoes) {
  WriteBoard();
  const ReplySpec sent_before = {.conference = kGeneral, .text = "sent before"};
  MakePacket("NORTHBBS", {sent_before});
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS", "/K", "joe", "blow"}).exit_code, 0);
  ASSERT_FALSE(fs::exists(dir_ / "NORTHBBS.REP"));  // posted as #3

  struct Case {
    ReplySpec reply;
    const char* checked;  // the line of the check-only run
    const char* posted;   // the line of the import after it
  };
  const Case cases[] = {
      {{.conference = kGeneral, .text = "new"},
       "Would post message #4 to General - Board 1 Local Mail",
       "Posting message #4 to General - Board 1 Local Mail"},
      {{.conference = kNews, .text = "news"},
       "Reply to News not posted: level too low to write",
       "Reply to News not posted: level too low to write"},
      {sent_before, "Reply to General already posted as message #3: passed over",
       "Reply to General already posted as message #3: passed over"},
      {{.conference = kNoArea, .text = "lost"},
       "Conference 9 is no message area: reply not posted",
       "Conference 9 is no message area: reply not posted"},
      {{.conference = kGeneral, .text = "later"},
       "Would post message #5 to General - Board 1 Local Mail",
       "Posting message #5 to General - Board 1 Local Mail"},
      {{.block_count = "abc", .text = "damaged"},
       "NORTHBBS.MSG is corrupt - processing aborted",
       "NORTHBBS.MSG is corrupt - processing aborted"},
  };
  std::vector<ReplySpec> replies;
  for (const Case& c : cases) replies.push_back(c.reply);
  MakePacket("NORTHBBS", replies);

  const testsupport::DirectoryBytes before = testsupport::ReadDirectoryBytes(dir_.path());
  ASSERT_EQ(ImportAlone({"/R", "/F:NORTHBBS", "/V", "/K", "joe", "blow"}), 0);
  EXPECT_EQ(testsupport::DirectoryDifferences(before, testsupport::ReadDirectoryBytes(dir_.path())),
            "");
  const std::string checked = StatusLines();
  EXPECT_EQ(BannerRow(2), "Saving .REP file when finished");  // /K is ignored
  EXPECT_EQ(BannerRow(7), "Check only: nothing is posted, the packet is kept");
  EXPECT_EQ(checked.find("Posting message"), std::string::npos) << checked;

  ASSERT_EQ(ImportAlone({"/R", "/F:NORTHBBS", "/K", "joe", "blow"}), 0);
  const std::string posted = StatusLines();
  EXPECT_EQ(BannerRow(7), "");
  for (const Case& c : cases) {
    EXPECT_NE(checked.find(c.checked), std::string::npos) << c.checked << "\n" << checked;
    EXPECT_NE(posted.find(c.posted), std::string::npos) << c.posted << "\n" << posted;
  }
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));  // a reply was refused
}

// A packet the import would post whole, and so erase under /K, stays; the
// work directory goes as after any import.
TEST_F(CheckOnlyImportTest, KeepsAPacketThatWouldBeErased) {
  WriteBoard();
  MakePacket("NORTHBBS", {{.conference = kGeneral, .text = "fine"}});
  const testsupport::DirectoryBytes before = testsupport::ReadDirectoryBytes(dir_.path());
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS", "/V", "/K"}).exit_code, 0);
  EXPECT_EQ(testsupport::DirectoryDifferences(before, testsupport::ReadDirectoryBytes(dir_.path())),
            "");
  EXPECT_NE(StatusLines().find("Would post message #3 to General"), std::string::npos);
}

}  // namespace
