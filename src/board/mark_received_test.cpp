#include "board/mark_received.h"

#include <gtest/gtest.h>

#include "board/board_state.h"
#include "board/msgbase_reader.h"
#include "board/region_lock.h"
#include "screen/screen.h"
#include "support/board_fixture.h"
#include "boardwriter/board_writer.h"
#include "support/run_program.h"

namespace board {
namespace {

using testsupport::BoardSpec;
using testsupport::Bytes;
using testsupport::CountingClock;
using testsupport::MessageSpec;
using testsupport::ScriptedLockDevice;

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
    Board().locking_in_use = true;
    SetLockDevice(&device);
    platform::SetClock(&clock);
    screen::Install({});
  }
  void TearDown() override {
    SetLockDevice(nullptr);
    platform::SetClock(nullptr);
    BoardTest::TearDown();
  }
  Bytes Headers() { return File("MSGHDR.BBS"); }

  ScriptedLockDevice device;
  CountingClock clock;
};

std::string ScreenRow(int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column)
    text += static_cast<char>(screen::GetCell(column, row).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(MarkReceivedTest, OnlyTheReceivedBitChangesEvenAfterAnotherNodesChange) {
  MsgHeader scanned;
  ReadHeader(4, scanned);  // the scan has read ahead over the other headers
  // Another node changes the subject and the reply number of that header.
  testsupport::PatchFile(dir + "MSGHDR.BBS", 4 * 187 + 2, {0x39, 0x30});
  testsupport::PatchFile(dir + "MSGHDR.BBS", 4 * 187 + 115, {'W', 'o', 'w'});
  const Bytes before = Headers();

  EXPECT_TRUE(MarkReceived(4, scanned));

  const Bytes after = Headers();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == 4 * 187 + 24) {
      EXPECT_EQ(after[i], before[i] | kAttrReceived);
      EXPECT_NE(after[i], before[i]);
    } else {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(device.Locks(), 1);
  EXPECT_EQ(device.Unlocks(), 1);
  EXPECT_FALSE(Board().lock_handle.IsOpen());
}

TEST_F(MarkReceivedTest, EachMarkTakesTheLockOnce) {
  IndexScan scan;
  MsgIndexEntry entry;
  while (scan.Next(entry)) {
    MsgHeader header;
    ReadHeader(scan.HeaderRecord(), header);
    EXPECT_TRUE(MarkReceived(scan.HeaderRecord(), header));
  }
  EXPECT_EQ(device.Locks(), 10);
  EXPECT_EQ(device.Unlocks(), 10);
  const Bytes after = Headers();
  for (std::size_t r = 0; r < 10; ++r)
    EXPECT_EQ(after[r * 187 + 24], kAttrReceived | kAttrPrivate | 0x81);
}

TEST_F(MarkReceivedTest, WithoutLockingItWritesWithoutLockCalls) {
  Board().locking_in_use = false;
  MsgHeader scanned;
  ReadHeader(0, scanned);
  EXPECT_TRUE(MarkReceived(0, scanned));
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(Headers()[24], kAttrReceived | kAttrPrivate | 0x81);
}

TEST_F(MarkReceivedTest, ABusyBaseIsNotWrittenAndSaysSo) {
  ScriptedLockDevice busy({33});
  SetLockDevice(&busy);
  MsgHeader scanned;
  ReadHeader(6, scanned);
  const Bytes before = Headers();
  EXPECT_FALSE(MarkReceived(6, scanned));
  EXPECT_EQ(Headers(), before);
  EXPECT_EQ(busy.Locks(), 151);
  EXPECT_EQ(busy.Unlocks(), 0);
  EXPECT_EQ(std::count(clock.sleeps.begin(), clock.sleeps.end(), 100u), 150);
  EXPECT_EQ(ScreenRow(1), "Message base busy: message 7 not marked received.");
  EXPECT_FALSE(Board().lock_handle.IsOpen());
}

}  // namespace
}  // namespace board
