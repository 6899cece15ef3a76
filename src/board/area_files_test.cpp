/*
 * Checks the area readers against boards written into a BoardDir, and the selection and address
 * lookups against records built in memory. Cases that must end the run execute in a child process
 * through EXPECT_EXIT, which checks the exit code and the text on stderr.
 */
#include "board/area_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "boardwriter/board_writer.h"
#include "support/board_fixture.h"
#include "support/export_records.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::AreaSpec;
using testsupport::BoardDir;
using testsupport::BoardSpec;

TEST(AreaFilesTest, TableSlotsHoldRecordsByteForByte) {
  BoardDir d;
  BoardSpec spec;
  AreaSpec first;
  first.number = 1;
  first.name = "First";
  AreaSpec last;
  last.number = 200;
  last.name = "Last";
  last.kind = 2;
  last.read_security = 50;
  last.aka_index = 4;
  spec.areas = {first, last};
  spec.area_records = 201;  // a record behind the 200th is not read
  testsupport::WriteBoard(spec, d.dir);
  static AreaTable table;
  ASSERT_EQ(LoadAreaTable(d.dir, table), 0);
  EXPECT_EQ(table[1].AreaName(), "First");
  EXPECT_EQ(table[2].AreaName(), "");
  EXPECT_EQ(table[200].bytes().size(), 224u);
  const testsupport::Bytes expected = testsupport::AreaRecordBytes(last);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), table[200].raw.begin()));
  EXPECT_EQ(table[200].ReadSecurity(), 50);

  // A single read of area 200 must seek to record 199 and give the same bytes as slot 200.
  AreaRecord one;
  ReadAreaRecord(d.dir, 200, one);
  EXPECT_EQ(one.raw, table[200].raw);
}

TEST(AreaFilesTest, ShortAreaFileIsRunTimeError100) {
  BoardDir d;
  BoardSpec spec;
  spec.area_records = 199;
  testsupport::WriteBoard(spec, d.dir);
  static AreaTable table;
  // DOS code 3 is path not found: the directory does not exist, so the open fails and its code is
  // returned instead of ending the run.
  EXPECT_EQ(LoadAreaTable(d.dir + "NONE\\", table), 3);
  // Here the file opens, and the read for area 200 finds no record after the 199 written.
  EXPECT_EXIT((testsupport::OutputToStderr(), LoadAreaTable(d.dir, table)),
              ::testing::ExitedWithCode(100), "^Runtime error 100 .*MESSAGES.RA");
}

TEST(AreaFilesTest, AreaRecordOutsideTheTableEndsTheRun) {
  BoardDir d;
  testsupport::WriteBoard(BoardSpec{}, d.dir);
  AreaRecord record;
  // The two numbers just outside 1..200.
  for (int area : {0, 201}) {
    EXPECT_EXIT((testsupport::OutputToStderr(), ReadAreaRecord(d.dir, area, record)),
                ::testing::ExitedWithCode(100), "^Runtime error 100 .*MESSAGES.RA")
        << area;
  }
}

struct SelectionCase {
  std::vector<std::uint16_t> words;
  std::vector<int> selected;  // every other area of 1..200 is not selected
};

TEST(AreaFilesTest, SelectionWordsListTheSelectedAreas) {
  std::vector<std::uint16_t> late(200, 0);
  late[199] = 200;  // the last word of the list
  // 0x0105 is 261, above 200; read byte by byte it would select areas 5 and 1. The 7 given twice
  // must still count as selected.
  const SelectionCase cases[] = {
      {{1, 3, 0}, {1, 3}},     {{0, 0, 0, 0, 0, 200}, {200}},
      {late, {200}},           {{0x0105, 201, 0xFFFF}, {}},  // words are read whole
      {{7, 7, 150}, {7, 150}},
  };
  for (const SelectionCase& c : cases) {
    testsupport::UserSpec u;
    u.selection_words = c.words;
    const UserRecord user = testsupport::AsRecord<UserRecord>(testsupport::UserRecordBytes(u, 0));
    for (int area = 1; area <= 200; ++area) {
      const bool want = std::find(c.selected.begin(), c.selected.end(), area) != c.selected.end();
      EXPECT_EQ(AreaSelected(user, area), want) << "area " << area;
    }
    EXPECT_FALSE(AreaSelected(user, 0));
  }
}

TEST(AreaFilesTest, AreaAddressIsTheAkaEntry) {
  testsupport::ConfigSpec cs;
  // Entries 0 and 9 differ in Net, 100 against 280, so the value shows which entry was taken.
  cs.net_addresses[0] = {1, 100, 1, 0};
  cs.net_addresses[9] = {2, 280, 4, 7};
  const BoardConfig config =
      testsupport::AsRecord<BoardConfig>(testsupport::ConfigRecordBytes(cs, "C:\\"));
  AreaSpec as;
  as.aka_index = 9;
  const BoardConfig::NetAddress a =
      AreaAddress(config, testsupport::AsRecord<AreaRecord>(testsupport::AreaRecordBytes(as)));
  EXPECT_EQ(a.Zone, 2);
  EXPECT_EQ(a.Net, 280);
  EXPECT_EQ(a.Node, 4);
  EXPECT_EQ(a.Point, 7);
  as.aka_index = 10;  // past the ten entries: the main address
  EXPECT_EQ(
      AreaAddress(config, testsupport::AsRecord<AreaRecord>(testsupport::AreaRecordBytes(as))).Net,
      100);
}

}  // namespace
}  // namespace board
