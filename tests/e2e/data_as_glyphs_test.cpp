// Text that comes from files is drawn as the glyphs of its bytes: an area's
// name holding CR, LF, BS and BEL shows those bytes as symbols, in the screen
// log and on the terminal, in the import's and the export's progress lines,
// and moves no cursor and rings no bell; the lines around it stay where the
// program put them. A reply's subject with those bytes is stored with blanks
// in their place, and shown so, on its own row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

using testsupport::TempDir;

TEST(DataAsGlyphsTest, ControlBytesOfASubjectAndAnAreaNameShowAsSymbols) {
  TempDir dir;
  TempDir log_dir;
  const std::string log = log_dir / "screen.log";
  testsupport::BoardSpec b;
  b.users = {{.name = "Joe Blow", .selection_words = {1}}};
  b.areas = {{.number = 1, .name = "Gen\r\n\b\aeral"}};
  b.messages = {{.area = 1, .number = 1, .to = "Joe Blow", .text = "Welcome\r"}};
  b.info.low = 1;
  testsupport::WriteBoard(b, dir.path() + "/");
  testsupport::WriteFile(dir / "NORTHBBS.MSG", testsupport::ReplyFileBytes(
                                                   {{.subject = "Hi\r\n\b\aThere", .text = "x"}}));
  ASSERT_EQ(testsupport::Run({testsupport::BinPath("PKZIP.EXE"),
                              {"-m", "NORTHBBS.REP", "NORTHBBS.MSG"},
                              {},
                              {},
                              dir.path(),
                              ""})
                .exit_code,
            0);

  const auto run = [&](std::vector<std::string> words) {
    return testsupport::Run({testsupport::BinPath("deskmail"),
                             std::move(words),
                             {{"RA", dir.path()},
                              {"DESKMAIL_NOPAUSE", "1"},
                              {"DESKMAIL_SCREEN", "terminal"},
                              {"DESKMAIL_SCREEN_LOG", log}},
                             {},
                             dir.path(),
                             ""});
  };
  // The row of the status window, in the picture of the pause after the run,
  // that begins with the line; -1 when none does.
  const auto row_of = [&](const std::u32string& line) {
    for (const auto& p : testsupport::ReadScreenLog(log)) {
      if (p.head != "=== pause 1500") continue;
      for (int row = 15; row <= 23; ++row) {
        if (p.rows[static_cast<std::size_t>(row - 1)].substr(4, line.size()) == line) return row;
      }
    }
    return -1;
  };
  const std::u32string area = U"Gen♪◙◘•eral";

  const auto imported = run({"/R", "/F:NORTHBBS"});
  ASSERT_EQ(imported.exit_code, 0) << imported.output;
  const int posting = row_of(U"Posting message #2 to " + area + U" - Board 1 Local");
  ASSERT_GT(posting, 0);
  EXPECT_EQ(row_of(U"Joe Blow                   Sam Sysop                  Hi    There"),
            posting + 1);
  // On the terminal the same symbols, and no bell rung by the data.
  EXPECT_NE(imported.output.find("Gen♪◙◘•eral"), std::string::npos);
  EXPECT_EQ(imported.output.find('\a'), std::string::npos);

  std::filesystem::remove(log);
  const auto exported = run({"Joe", "Blow"});
  ASSERT_EQ(exported.exit_code, 0) << exported.output;
  EXPECT_GT(row_of(U"Exporting msg from " + area), 0);
  EXPECT_NE(exported.output.find("Exporting msg from Gen♪◙◘•eral"), std::string::npos);
  EXPECT_EQ(exported.output.find('\a'), std::string::npos);
}

}  // namespace
