/*
 * Compares the written control file with a full expected text, then checks the parts that change
 * when no area is defined and the user's name starts with blanks. The fixture supplies the board,
 * the user and the area table. It also gathers the refusal lines, which come out while the text is
 * being built.
 */
#include "export/control_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/export_records.h"
#include "support/run_program.h"

namespace exporter {
namespace {

class ControlFileTest : public ::testing::Test {
 protected:
  ControlFileTest() {
    testsupport::SetArea(areas_, {.number = 1, .name = "General", .read_security = 10});
    // 12 characters and 28 more make 40, of which the file keeps the first 10, "Programmin".
    testsupport::SetArea(areas_, {.number = 2,
                                  .name = "Programming " + std::string(28, 'x'),  // 40
                                  .read_security = 10});
    // Numbers 3 and 4 stay undefined, so the list must go from 2 straight to 5. Level 200 against
    // the user's 100 gets this area refused.
    testsupport::SetArea(areas_, {.number = 5, .name = "Sysop Only", .read_security = 200});
    testsupport::UserSpec u;
    // The file keeps the two inner blanks and drops the one at the end.
    u.name = "joe  blow ";
    u.location = "springfield";
    u.data_phone = "555-1234";
    u.voice_phone = "555-4321";
    u.last_call_time = "09:15";
    u.last_call_date = "03-01-93";
    u.security = 100;
    u.calls = 12;
    u.downloads = 7;
    u.uploads = 0xFFFFFFFE;  // stored as a signed number: -2
    user_ = testsupport::MakeUser(u);
  }

  // The result refers to the fixture's members instead of copying them, so it must not outlive the
  // fixture.
  ControlFileInputs Inputs() const { return {config_, user_, areas_, "mypack", start_}; }
  RefusalLines Collect() {
    return [this](std::string_view l) { refusals_.emplace_back(l); };
  }

  board::BoardConfig config_ = testsupport::MakeConfig(
      {.board_name = "North BBS", .sysop_name = "JOHN DOE", .board_location = "Springfield, USA"});
  board::UserRecord user_;
  board::AreaTable areas_;
  platform::LocalDateTime start_{1993, 3, 7, 14, 5, 42};
  std::vector<std::string> refusals_;
};

// 13 head lines, two for each of three areas and 30 tail lines make 49.
const char kExpected[] =
    "North BBS\r\n"
    "Springfield, USA\r\n"
    "000-000-0000\r\n"
    "John Doe, Sysop\r\n"
    "00000,MYPACK\r\n"
    "03-07-1993,14:05:00\r\n"
    "Joe  Blow\r\n"
    "DEDID\r\n"
    "0\r\n"
    "0\r\n"
    "3\r\n"
    "0\r\n"
    "*-Empty-*\r\n"
    "1\r\n"
    "General\r\n"
    "2\r\n"
    "Programmin\r\n"
    "5\r\n"
    "*-Empty-*\r\n"
    "WELCOMEG\r\n"
    "NEWSG\r\n"
    "SCRIPT0G\r\n"
    "0\r\n"
    "0\r\n"
    "Joe  Blow\r\n"
    "Joe\r\n"
    "Springfield\r\n"
    "555-1234\r\n"
    "555-4321\r\n"
    "100\r\n"
    "00-00-00\r\n"
    "03-01-93\r\n"
    "09:15\r\n"
    "12\r\n"
    "0\r\n"
    "0\r\n"
    "7\r\n"
    "0\r\n"
    "-2\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "14:05\r\n"
    "03-07-93\r\n"
    "North BBS\r\n"
    "0\r\n";

TEST_F(ControlFileTest, WholeFileByteForByte) {
  testsupport::TempDir dir;
  // The slash is needed because the writer adds the file name directly to the directory.
  WriteControlFile(dir.path() + "/", Inputs(), Collect());
  EXPECT_EQ(testsupport::ReadFile(dir / "CONTROL.DAT"), kExpected);
  const std::vector<std::string> refusals = {
      "Sysop Only", "Insufficient Security - Board Read Sec: 200  User Sec: 100"};
  EXPECT_EQ(refusals_, refusals);
}

TEST_F(ControlFileTest, NoDefinedAreaAndALeadingBlankName) {
  board::AreaTable none;
  testsupport::UserSpec u;
  u.name = "  mary ann";
  user_ = testsupport::MakeUser(u);
  const std::string text = ControlFileText({config_, user_, none, "", start_}, Collect());
  EXPECT_NE(text.find("\r\n00000,\r\n03-07-1993,14:05:00\r\n  Mary Ann\r\n"), std::string::npos);
  // Two fixed zeros, the count of 0 and conference 0 come first; the tail follows the placeholder
  // at once, as there are no area pairs.
  EXPECT_NE(text.find("\r\n0\r\n0\r\n0\r\n0\r\n*-Empty-*\r\nWELCOMEG\r\n"), std::string::npos);
  // The full name keeps its leading blanks, while the first name is looked for after them.
  EXPECT_NE(text.find("\r\n  Mary Ann\r\nMary\r\n"), std::string::npos);
  EXPECT_TRUE(refusals_.empty());
}

}  // namespace
}  // namespace exporter
