// The program's entry end to end: RA check, usage screen, reply packet check,
// and the run-time error end, as a sysop running it in batch sees them.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

using testsupport::Picture;
using testsupport::ProgramResult;
using testsupport::ReadScreenLog;
using testsupport::TempDir;

struct Deskmail {
  TempDir dir;
  std::string log = dir / "screen.log";

  ProgramResult Run(std::vector<std::string> args,
                    std::vector<std::pair<std::string, std::string>> env = {},
                    std::vector<std::string> unset = {}) {
    env.emplace_back("DESKMAIL_NOPAUSE", "1");
    env.emplace_back("DESKMAIL_SCREEN", "none");
    env.emplace_back("DESKMAIL_SCREEN_LOG", log);
    return testsupport::Run({testsupport::BinPath("deskmail"), std::move(args), std::move(env),
                             std::move(unset), dir.path(), ""});
  }
  std::vector<Picture> Pictures() { return ReadScreenLog(log); }
};

// The cells of the banner interior start at screen column 5, row 2.
int BannerRow(int interior_row) {
  return interior_row + 1;
}

TEST(EntryTest, MissingRaShowsTwoLinesAndExitsOne) {
  Deskmail d;
  const auto r = d.Run({}, {}, {"RA"});
  EXPECT_EQ(r.exit_code, 1);
  const auto pics = d.Pictures();
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[0].head, "=== pause 3500");
  const std::string line1 = "ERROR: The RA environment variable is not set!";
  const std::string line2 = "Set it and try again - Aborting...";
  EXPECT_TRUE(pics[0].Shows(BannerRow(2), 5 + (71 - 46) / 2, line1, 0x1E));
  EXPECT_TRUE(pics[0].Shows(BannerRow(4), 5 + (71 - 34) / 2, line2, 0x1E));
  EXPECT_EQ(pics[1].head, "=== end 1");
}

TEST(EntryTest, EmptyRaCountsAsMissing) {
  Deskmail d;
  EXPECT_EQ(d.Run({"Joe"}, {{"RA", ""}}).exit_code, 1);
  EXPECT_EQ(d.Pictures().at(0).head, "=== pause 3500");
}

TEST(EntryTest, UsageScreenWithoutWordsDoesNotHang) {
  Deskmail d;
  const auto r = d.Run({}, {{"RA", d.dir.path()}});
  EXPECT_EQ(r.exit_code, 1);
  const auto pics = d.Pictures();
  ASSERT_EQ(pics.size(), 2u);
  const Picture& p = pics[0];
  EXPECT_EQ(p.head, "=== key");
  const std::string export_form =
      "DESKMAIL <User Name> [/D:target dir] [/N:packet name] [/NU] [/NS]";
  const std::string import_form = "DESKMAIL /R /F:<REPname> [/K] [/H] [/L] [/S] [/E]";
  EXPECT_TRUE(p.Shows(BannerRow(3), 5 + (71 - static_cast<int>(export_form.size())) / 2,
                      export_form, 0x1F));
  EXPECT_TRUE(p.Shows(BannerRow(5), 5 + (71 - 2) / 2, "OR", 0x1D));
  EXPECT_TRUE(p.Shows(BannerRow(7), 5 + (71 - static_cast<int>(import_form.size())) / 2,
                      import_form, 0x1F));
  // Status interior starts at column 5, row 15; the examples at interior column 2.
  EXPECT_TRUE(p.Shows(15, 6, "Examples:", 0x1F));
  EXPECT_TRUE(p.Shows(17, 6, "  DESKMAIL Joe Blow /D:C:\\TMP /N:MYPACKET /NU /NS", 0x1F));
  EXPECT_TRUE(p.Shows(19, 6, "  DESKMAIL /R /F:C:\\QWK\\NORTHBBS.REP /K /S", 0x1F));
  EXPECT_TRUE(p.Shows(22, 5 + (71 - 13) / 2, "Press Any Key", 0x17));
  // The rest of the example rows stays blank in the interior attribute.
  EXPECT_TRUE(p.Shows(16, 5, std::string(71, ' '), 0x1E));
}

TEST(EntryTest, RaMessageWinsOverUsage) {
  Deskmail d;
  EXPECT_EQ(d.Run({}, {}, {"RA"}).exit_code, 1);
  EXPECT_EQ(d.Pictures().at(0).head, "=== pause 3500");
}

TEST(EntryTest, MissingReplyPacketEvenWithoutImport) {
  Deskmail d;
  const auto r = d.Run({"/F:MISSING"}, {{"RA", d.dir.path()}});
  EXPECT_EQ(r.exit_code, 1);
  const auto pics = d.Pictures();
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_EQ(pics[0].head, "=== pause 3000");
  const std::string text = " Unable to locate/open MISSING.REP";
  EXPECT_TRUE(pics[0].Shows(BannerRow(7), 5 + (71 - 34) / 2, text, 0x70));
}

TEST(EntryTest, ExistingReplyPacketFoundCaseBlind) {
  Deskmail d;
  testsupport::WriteFile(d.dir / "northbbs.rep", "x");
  const auto r = d.Run({"/R", "/f:northbbs"}, {{"RA", d.dir.path()}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(d.Pictures().at(0).head, "=== pause 3000");
}

TEST(EntryTest, EndLeavesBlankScreenInStartUpAttribute) {
  Deskmail d;
  testsupport::WriteFile(d.dir / "X.REP", "x");
  d.Run({"/R", "/F:X.REP"}, {{"RA", d.dir.path()}});
  // The picture at the end shows the windows; the program then clears.
  const auto pics = d.Pictures();
  ASSERT_FALSE(pics.empty());
  EXPECT_EQ(pics.back().head, "=== end 0");
}

}  // namespace
