/*
 * Runs the received mark against real files of a small board and compares the bytes of MSGHDR.BBS
 * before and after. A scripted lock device stands in for the file system and counts the attempts,
 * and a counting clock records the waits between them, so the tests can check both the stored
 * bytes and how the lock was used.
 */
#include "board/mark_received.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/msgbase_reader.h"
#include "board/region_lock.h"
#include "boardwriter/board_writer.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::BoardSpec;
using testsupport::Bytes;
using testsupport::CountingClock;
using testsupport::MessageSpec;
using testsupport::ScriptedLockDevice;

// Gives each test ten messages whose headers already carry other attribute bits, so a mark that
// overwrote the byte instead of adding its bit would show.
class MarkReceivedTest : public testsupport::BoardTest {
 protected:
  void SetUp() override {
    BoardSpec spec;
    for (int i = 1; i <= 10; ++i) {
      MessageSpec m;
      m.number = i;
      m.attributes =
          static_cast<std::uint8_t>(kAttrPrivate | 0x81);  // bits this program never touches
      m.text = "Hello\r";
      spec.messages.push_back(m);
    }
    WriteAndOpen(spec);
    // Without this no attempt would reach the scripted device, and the lock counts would stay at
    // zero.
    session.locking_in_use = true;
    session.lock_device = &device;
    platform::SetClock(&clock);
  }
  // The clock is a member of the fixture, so the platform must drop its pointer before the fixture
  // goes away.
  void TearDown() override { platform::SetClock(nullptr); }
  Bytes Headers() { return File("MSGHDR.BBS"); }

  ScriptedLockDevice device;
  CountingClock clock;
};

TEST_F(MarkReceivedTest, OnlyTheReceivedBitChangesEvenAfterAnotherNodesChange) {
  MsgHeader scanned;
  ReadHeader(4, scanned, session.msg_hdr);  // the scan has read ahead over the other headers
  // Another node changes the subject and the reply number of that header.
  testsupport::PatchFile(dir + "MSGHDR.BBS", 4 * 187 + 2, {0x39, 0x30});
  // Header 4 starts at byte 4 * 187 = 748, so this patch begins at byte 863.
  testsupport::PatchFile(dir + "MSGHDR.BBS", 4 * 187 + 115, {'W', 'o', 'w'});
  const Bytes before = Headers();

  EXPECT_TRUE(MarkReceived(session, 4));

  const Bytes after = Headers();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == 4 * 187 + 24) {
      EXPECT_EQ(after[i], before[i] | kAttrReceived);
      // Shows that the bit was clear before, so the line above has tested a real change.
      EXPECT_NE(after[i], before[i]);
    } else {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(device.Locks(), 1);
  EXPECT_EQ(device.Unlocks(), 1);
  EXPECT_FALSE(session.lock_handle.IsOpen());
}

TEST_F(MarkReceivedTest, EachMarkTakesTheLockOnce) {
  IndexScan scan(session.msg_idx);
  MsgIndexEntry entry;
  while (scan.Next(entry)) {
    MsgHeader header;
    ReadHeader(scan.HeaderRecord(), header, session.msg_hdr);
    EXPECT_TRUE(MarkReceived(session, scan.HeaderRecord()));
  }
  EXPECT_EQ(device.Locks(), 10);
  EXPECT_EQ(device.Unlocks(), 10);
  const Bytes after = Headers();
  for (std::size_t r = 0; r < 10; ++r)
    EXPECT_EQ(after[r * 187 + 24], kAttrReceived | kAttrPrivate | 0x81);
}

// All marks of an export in one hold of the lock, into the MSGHDR.BBS that
// stands under the name now (another program put a packed copy of six
// headers in its place): records past its end are left out.
TEST_F(MarkReceivedTest, AllMarksTakeTheLockOnceInTheFileNamedNow) {
  Bytes replaced = Headers();
  replaced.resize(6 * 187);
  testsupport::WriteFileBytes(dir + "MSGHDR.NEW", replaced);
  // The session still has the old file open here, so the marks reach the new one only if the name
  // is opened again.
  std::filesystem::rename(dir + "MSGHDR.NEW", dir + "MSGHDR.BBS");
  // With six headers left, records 1 and 5 exist, 5 being the last, and 8 lies past the end.
  const std::uint32_t records[] = {1, 5, 8};
  EXPECT_TRUE(MarkAllReceived(session, records));
  EXPECT_EQ(device.Locks(), 1);
  EXPECT_EQ(device.Unlocks(), 1);
  const Bytes after = Headers();
  ASSERT_EQ(after.size(), 6u * 187);
  for (std::size_t r = 0; r < 6; ++r) {
    const bool marked = r == 1 || r == 5;
    EXPECT_EQ(after[r * 187 + 24], (marked ? kAttrReceived : 0) | kAttrPrivate | 0x81) << r;
  }

  ScriptedLockDevice busy({33});
  session.lock_device = &busy;
  EXPECT_FALSE(MarkAllReceived(session, records));
  // One first attempt and 150 repeats, each answered with 33.
  EXPECT_EQ(busy.Locks(), 151);
  EXPECT_EQ(Headers(), after);
}

TEST_F(MarkReceivedTest, WithoutLockingItWritesWithoutLockCalls) {
  session.locking_in_use = false;
  EXPECT_TRUE(MarkReceived(session, 0));
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(Headers()[24], kAttrReceived | kAttrPrivate | 0x81);
}

TEST_F(MarkReceivedTest, ABusyBaseIsNotWritten) {
  ScriptedLockDevice busy({33});
  session.lock_device = &busy;
  const Bytes before = Headers();
  EXPECT_FALSE(MarkReceived(session, 6));
  EXPECT_EQ(Headers(), before);
  EXPECT_EQ(busy.Locks(), 151);
  // A lock that was never gained must not be released.
  EXPECT_EQ(busy.Unlocks(), 0);
  // A wait of 100 falls between one attempt and the next: 151 attempts, 150 waits.
  EXPECT_EQ(std::count(clock.sleeps.begin(), clock.sleeps.end(), 100u), 150);
  EXPECT_FALSE(session.lock_handle.IsOpen());
}

}  // namespace
}  // namespace board
