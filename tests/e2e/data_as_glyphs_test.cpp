// Text that comes from files is drawn as the glyphs of its bytes: a reply's
// subject and an area's name holding CR, LF, BS and BEL show those bytes as
// symbols, in the screen log and on the terminal, and move no cursor and ring
// no bell; the lines around them stay where the program put them.
#include <gtest/gtest.h>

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
  b.areas = {{.number = 1, .name = "Gen\reral"}};
  b.messages = {{.area = 1, .number = 1, .text = "Welcome\r"}};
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

  const auto r = testsupport::Run({testsupport::BinPath("deskmail"),
                                   {"/R", "/F:NORTHBBS"},
                                   {{"RA", dir.path()},
                                    {"DESKMAIL_NOPAUSE", "1"},
                                    {"DESKMAIL_SCREEN", "terminal"},
                                    {"DESKMAIL_SCREEN_LOG", log}},
                                   {},
                                   dir.path(),
                                   ""});
  ASSERT_EQ(r.exit_code, 0) << r.output;

  // The picture after the run: the two progress lines, each on a row of its
  // own, the subject's and the name's bytes as symbols in place.
  const std::u32string subject = U"Hi♪◙◘•There";
  const std::u32string area_line = U"Posting message #2 to Gen♪eral - Board 1 Local";
  const std::u32string names_line = U"Joe Blow                   Sam Sysop                  ";
  bool shown = false;
  for (const auto& p : testsupport::ReadScreenLog(log)) {
    if (p.head != "=== pause 1500") continue;
    for (int row = 15; row < 23; ++row) {
      const std::u32string& text = p.rows[static_cast<std::size_t>(row - 1)];
      if (text.substr(4, area_line.size()) != area_line) continue;
      const std::u32string& next = p.rows[static_cast<std::size_t>(row)];
      EXPECT_EQ(next.substr(4, names_line.size() + subject.size()), names_line + subject);
      shown = true;
    }
  }
  EXPECT_TRUE(shown);
  // On the terminal the same symbols, and no bell rung by the data.
  EXPECT_NE(r.output.find("Hi♪◙◘•There"), std::string::npos);
  EXPECT_NE(r.output.find("Gen♪eral"), std::string::npos);
  EXPECT_EQ(r.output.find('\a'), std::string::npos);
}

}  // namespace
