/*
 * Exercises the set-up, user and last-read operations on small boards written into a BoardDir, and
 * compares the returned codes, records and file bytes. One test follows the whole chain: find the
 * user, then use his record number and extension index to reach the other two files. Run-time
 * errors are checked in a child process by exit code and message.
 */
#include "board/board_files.h"

#include <gtest/gtest.h>

#include "boardwriter/board_writer.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::BoardDir;
using testsupport::BoardSpec;
using testsupport::UserSpec;

struct PathCase {
  std::string stored;
  std::string loaded;
};

TEST(BoardFilesTest, MessageBasePathGetsItsFinalBackslash) {
  // At the limit of 60 characters there is no room for a backslash, so the path must come back
  // unchanged.
  const std::string sixty(60, 'P');
  const PathCase cases[] = {
      {"C:\\RA\\MSG", "C:\\RA\\MSG\\"},
      {"C:\\RA\\MSG\\", "C:\\RA\\MSG\\"},
      {sixty, sixty},
      {"", "\\"},
      {"/tmp/x/", "/tmp/x/"},
  };
  for (const PathCase& c : cases) {
    BoardDir d;
    BoardSpec spec;
    spec.config.message_base_path = c.stored;
    testsupport::WriteBoard(spec, d.dir);
    BoardConfig config;
    ASSERT_EQ(LoadBoardConfig(d.dir, config), 0);
    EXPECT_EQ(config.MessageBasePath(), c.loaded) << c.stored;
  }
}

TEST(BoardFilesTest, ConfigFieldsComeFromTheirOffsets) {
  BoardDir d;
  BoardSpec spec;
  spec.config.board_name = "North BBS";
  spec.config.net_addresses[3] = {2, 280, 4, 7};
  testsupport::WriteBoard(spec, d.dir);
  BoardConfig config;
  ASSERT_EQ(LoadBoardConfig(d.dir, config), 0);
  EXPECT_EQ(config.MessageBasePath(), d.dir);
  EXPECT_EQ(config.BoardName(), "North BBS");
  EXPECT_EQ(config.NetAddresses(3).Net, 280);
  EXPECT_EQ(config.NetAddresses(3).Point, 7);
}

TEST(BoardFilesTest, MissingFilesGiveTheirOpenCode) {
  BoardDir d;
  BoardConfig config;
  // DOS code 2 is file not found: the directory exists and the file does not. A directory that
  // does not exist would give 3.
  EXPECT_EQ(LoadBoardConfig(d.dir, config), 2);
  FoundUser user;
  EXPECT_EQ(FindUser(d.dir, "Joe", user), 2);
  LastReadRecord last;
  EXPECT_EQ(ReadLastRead(d.dir, 0, last), 2);
  platform::TypedFile xi;
  EXPECT_EQ(OpenUserExtension(d.dir, xi), 2);
}

TEST(BoardFilesTest, ShortConfigIsRunTimeError100) {
  BoardDir d;
  // The file exists and opens, but its 6330 bytes are too few for one record, so the failure comes
  // from the read.
  testsupport::WriteFileBytes(d.dir + "CONFIG.RA", testsupport::Bytes(6330, 0));
  BoardConfig config;
  EXPECT_EXIT((testsupport::OutputToStderr(), LoadBoardConfig(d.dir, config)),
              ::testing::ExitedWithCode(100), "^Runtime error 100 .*CONFIG.RA");
}

struct MatchCase {
  std::string wanted;
  bool found;
  std::uint16_t record_number;
};

TEST(BoardFilesTest, UserMatchingIsCaseBlindTrimmedAndFirstWins) {
  BoardDir d;
  BoardSpec spec;
  // Records 0 to 4 in this order. Record 1 has two blanks inside and so differs from records 2 and
  // 3, which have the same key once trimmed and upper-cased.
  for (const char* name : {"Anne Other", "Joe  Blow", "  JOE BLOW ", "Joe Blow", ""}) {
    UserSpec u;
    u.name = name;
    spec.users.push_back(u);
  }
  testsupport::WriteBoard(spec, d.dir);
  const MatchCase cases[] = {
      {"joe blow", true, 2},   // trimmed and upper-cased; the earlier match wins over record 3
      {" Joe Blow", true, 2},  // a leading blank from the command line
      {"joe  blow", true, 1},  // blanks inside count
      {"anne other", true, 0}, {"", true, 4},  // an empty name finds an empty record
      {"Joe Blo", false, 0},
  };
  for (const MatchCase& c : cases) {
    FoundUser user;
    ASSERT_EQ(FindUser(d.dir, c.wanted, user), 0);
    EXPECT_EQ(user.found, c.found) << c.wanted;
    if (c.found) {
      EXPECT_EQ(user.record_number, c.record_number) << c.wanted;
      // The key serves just for comparing; the record keeps its blanks and case as stored.
      EXPECT_EQ(user.record.UserName(), spec.users[c.record_number].name);
    }
  }
}

TEST(BoardFilesTest, TheFirstMatchPicksTheLastReadRecordAndExtension) {
  BoardDir d;
  BoardSpec spec;
  spec.users.resize(3);
  spec.users[0].name = "Someone Else";
  // Record 1 keeps the default name, which the lookup of joe blow must match.
  spec.users[1].extension_index = 3;
  spec.users[2].name = "JOE BLOW";  // the same name later on is never used
  // Record 2 holds 99 for area 1, so the 17 expected below can come only from record 1.
  spec.last_reads = {{1, {{1, 17}, {200, 65535}}}, {2, {{1, 99}}}};
  testsupport::WriteBoard(spec, d.dir);
  FoundUser user;
  ASSERT_EQ(FindUser(d.dir, "joe blow", user), 0);
  ASSERT_TRUE(user.found);
  EXPECT_EQ(user.record_number, 1);
  LastReadRecord last;
  ASSERT_EQ(ReadLastRead(d.dir, user.record_number, last), 0);
  EXPECT_EQ(last.LastRead(1), 17);
  EXPECT_EQ(last.LastRead(2), 0);
  EXPECT_EQ(last.LastRead(200), 65535);
  platform::TypedFile xi;
  ASSERT_EQ(OpenUserExtension(d.dir, xi), 0);
  UserExtension extension;
  ReadUserExtension(xi, user.record.ExtensionIndex(), extension);
  EXPECT_EQ(user.record.ExtensionIndex(), 3u);
  EXPECT_FALSE(xi.IsOpen());
}

TEST(BoardFilesTest, MissingExtensionRecordIsRunTimeError100) {
  BoardDir d;
  BoardSpec spec;
  spec.users = {UserSpec{}};
  spec.users[0].extension_index = 5;
  // Five records have indexes 0 to 4, so index 5 is the first past the end.
  spec.extension_records = 5;
  testsupport::WriteBoard(spec, d.dir);
  platform::TypedFile xi;
  ASSERT_EQ(OpenUserExtension(d.dir, xi), 0);
  UserExtension extension;
  EXPECT_EXIT((testsupport::OutputToStderr(), ReadUserExtension(xi, 5, extension)),
              ::testing::ExitedWithCode(100), "^Runtime error 100 .*USERSXI.BBS");
}

TEST(BoardFilesTest, LastReadWriteBackChangesOnlyThatRecord) {
  BoardDir d;
  BoardSpec spec;
  spec.users.resize(10);
  // Each record holds its own number for area 1, so the records differ and a misplaced write
  // shows.
  for (std::size_t i = 0; i < 10; ++i)
    spec.last_reads.push_back({i, {{1, static_cast<std::uint16_t>(i)}, {7, 99}}});
  testsupport::WriteBoard(spec, d.dir);
  const testsupport::Bytes before = testsupport::ReadFileBytes(d.dir + "LASTREAD.BBS");

  LastReadRecord last;
  ASSERT_EQ(ReadLastRead(d.dir, 7, last), 0);
  last.SetLastRead(3, 0x1234);
  WriteLastRead(d.dir, 7, last);

  const testsupport::Bytes after = testsupport::ReadFileBytes(d.dir + "LASTREAD.BBS");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Record 7 starts at 7 * 400 = 2800, and area 3 is the third word, 4 bytes in. The low byte of
    // 0x1234 comes first.
    if (i == 2800 + 4) {
      EXPECT_EQ(after[i], 0x34);
    } else if (i == 2800 + 5) {
      EXPECT_EQ(after[i], 0x12);
    } else {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
}

TEST(BoardFilesTest, LastReadPastTheEndIsRunTimeError100) {
  BoardDir d;
  BoardSpec spec;
  spec.users.resize(2);
  // Two users but one last-read record: user 1 has no record to read.
  spec.last_read_records = 1;
  testsupport::WriteBoard(spec, d.dir);
  LastReadRecord last;
  EXPECT_EXIT((testsupport::OutputToStderr(), ReadLastRead(d.dir, 1, last)),
              ::testing::ExitedWithCode(100), "^Runtime error 100 .*LASTREAD.BBS");
}

TEST(BoardFilesTest, DeletedRecordsMatchOnlyWhenAsked) {
  BoardDir d;
  BoardSpec spec;
  spec.users.resize(3);
  spec.users[0].name = "Joe Blow";
  spec.users[0].deleted = true;
  spec.users[1].name = "Someone Else";
  spec.users[2].name = "JOE BLOW";
  testsupport::WriteBoard(spec, d.dir);
  FoundUser user;
  ASSERT_EQ(FindUser(d.dir, "joe blow", user), 0);
  EXPECT_EQ(user.record_number, 0);  // the export's rule: the first match, deleted or not
  ASSERT_EQ(FindUser(d.dir, "joe blow", user, DeletedUsers::kSkip), 0);
  ASSERT_TRUE(user.found);
  EXPECT_EQ(user.record_number, 2);
  EXPECT_FALSE(user.record.Deleted());
  spec.users.resize(1);
  testsupport::WriteBoard(spec, d.dir);
  // Only the deleted record is left. user.found is still true from the search before, so this also
  // shows that FindUser resets it.
  ASSERT_EQ(FindUser(d.dir, "Joe Blow", user, DeletedUsers::kSkip), 0);
  EXPECT_FALSE(user.found);
}

}  // namespace
}  // namespace board
