/*
 * Posts single replies into a small message base written to disk for each test, then compares the
 * base's files byte for byte with records that the test support code builds independently. The
 * set-up fills a board description, a test may still change it, and opening the board turns it
 * into files and a loaded session. A reply is then assembled directly from a specification,
 * without the reply reader, and handed to PostReply. The outcome, the files and the status window
 * show what the posting did, including that a refused one left the files as they were.
 */
#include "import/reply_posting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "board/region_lock.h"
#include "boardwriter/board_writer.h"
#include "screen/screen.h"
#include "support/board_fixture.h"
#include "support/reply_packet.h"
#include "support/status_window.h"

namespace importer {
namespace {

using testsupport::AreaSpec;
using testsupport::BoardSpec;
using testsupport::Bytes;
using testsupport::MessageSpec;
using testsupport::ReplySpec;

// These serve both as area numbers and as the conference numbers of the replies. Slot 5 must stay
// unused, because ConferenceThatIsNoAreaIsNotPosted posts to it and expects a refusal.
constexpr int kLocal = 1, kEcho = 2, kNet = 3, kPrivate = 4;

class ReplyPostingTest : public testsupport::BoardTest {
 protected:
  void SetUp() override {
    // Two different addresses, so that a mix-up shows: the echo area picks entry 3 through its
    // aka_index, while the netmail test expects entry 0 as its origin.
    spec_.config.net_addresses[0] = {2, 280, 4, 0};
    spec_.config.net_addresses[3] = {1, 100, 200, 7};
    spec_.config.default_origin = "The North BBS";
    spec_.areas = {{.number = kLocal, .name = "General"},
                   {.number = kEcho, .name = "Fido Chat", .kind = 2, .options = 1, .aka_index = 3},
                   {.number = kNet, .name = "Netmail", .kind = 1},
                   {.number = kPrivate, .name = "Sysop Only", .privacy = 1}};
    // The texts fill three records in MSGTXT.BBS: one for the short text and two for the 300
    // characters, since a record holds 255. A reply's text therefore starts at record 3 and its
    // header is record 2, both counted from 0; the tests rely on these positions.
    spec_.messages = {MessageSpec{.area = kLocal, .number = 41, .text = "one\r"},
                      MessageSpec{.area = kEcho, .number = 42, .text = std::string(300, 'm')}};
    // Neither message has this number. LocalReplyByteForByte compares the whole of MSGINFO.BBS, so
    // a posting has to leave the low number as it found it.
    spec_.info.low = 3;
    platform::SetClock(&clock_);
    screen::Install({});
    screen::StartScreen();
    screen::OpenRunWindows();
  }
  // The clock is a member of the fixture, so the global pointer to it has to be cleared before the
  // fixture is destroyed.
  void TearDown() override { platform::SetClock(nullptr); }

  // The board as the set-up leaves it for an import.
  void Open() {
    // The files are written from spec_ here, so a test that wants a different board must change
    // spec_ before calling Open.
    WriteAndOpen(spec_);
    testsupport::LoadTestBoardRecords(session, dir);
  }

  // Builds the Reply by hand, so none of the reader's work happens: the text goes in as given, and
  // its last lines are not judged. TearLineSeen comes from the fixture's flag instead, and the
  // whole subject, the whole addressee and the closing origin address stay empty. No uploader is
  // set, so the packet counts as the sysop's own.
  PostOutcome Post(const ReplySpec& spec,
                   const std::optional<board::ReplyFingerprint>& fingerprint = {},
                   PostingResult* result = nullptr) {
    Reply r;
    const std::string block = testsupport::ReplyHeaderBlock(spec);
    std::copy(block.begin(), block.end(), r.header_block.begin());
    int n = 0;
    // Chunks are numbered from 1. Each call is handed the whole rest of the text while the next
    // one starts kChunkRoom characters further on, so the loop counts on SetChunk keeping no more
    // than that. An empty text gives a chunk count of 0.
    for (std::size_t at = 0; at < spec.text.size(); at += kChunkRoom)
      r.text.SetChunk(++n, spec.text.substr(at));
    r.text.SetChunkCount(n);
    r.TearLineSeen = tear_line_seen_;
    return PostReply(session, {.mark_echo_exported = mark_echo_exported_}, r, fingerprint, result);
  }

  static std::string StatusText() { return testsupport::StatusWindowText(); }

  // The first reply posted on this board, as the test side writes it: number
  // 43 after the board's two messages, from Joe Blow, "Re: Hello".
  static MessageSpec FirstPosted(int area, std::string to, std::uint8_t attributes) {
    MessageSpec m;
    m.area = area;
    m.number = 43;
    m.from = "Joe Blow";
    m.to = std::move(to);
    m.subject = "Re: Hello";
    m.attributes = attributes;
    m.date = "03-07-93";
    m.time = "14:05";
    return m;
  }
  // Its header with the text in the one record after the board's two.
  static Bytes HeaderOf(const MessageSpec& m) { return testsupport::HeaderBytes(m, 3, 1); }
  // Counts records from 0: size 256 and n 3 give bytes 768 to 1023. The file must hold at least n
  // + 1 whole records, as nothing is checked here.
  Bytes Record(const std::string& file, std::size_t size, std::size_t n) {
    const Bytes all = File(file);
    return Bytes(all.begin() + static_cast<long>(n * size),
                 all.begin() + static_cast<long>((n + 1) * size));
  }

  // Gives the header a known date and time, the "03-07-93" and "14:05" of FirstPosted. The sleeps
  // are still recorded by the base class, which BusyBaseWritesNothing needs to count the retries.
  class FixedClock : public testsupport::CountingClock {
   public:
    platform::LocalDateTime Now() override { return {1993, 3, 7, 14, 5, 0}; }
  };

  BoardSpec spec_;
  FixedClock clock_;
  bool tear_line_seen_ = false;
  bool mark_echo_exported_ = false;  // /E
};

TEST_F(ReplyPostingTest, LocalReplyByteForByte) {
  Open();
  const Bytes info_before = File("MSGINFO.BBS");
  ASSERT_EQ(Post({.to = "SAM SYSOP",
                  .from = "JOE BLOW",
                  .subject = "Re: one",
                  .reference = "41",
                  .conference = kLocal,
                  .text = "Thanks!\r\n"}),
            PostOutcome::kPosted);

  // MSGINFO.BBS: HighMsgNumber 42 -> 43, ActiveMsgCount 2 -> 3, area 1 1 -> 2.
  Bytes info = info_before;
  // The counters are 16-bit with the low byte first, so for values this small changing one byte is
  // enough. An area's counter is at 4 + 2 * its number, which is byte 6 for area 1. All other
  // bytes must stay as they were.
  info[2] = 43;
  info[4] = 3;
  info[4 + 2 * kLocal] = 2;
  EXPECT_EQ(File("MSGINFO.BBS"), info);
  // The text after the two records already there.
  ASSERT_EQ(File("MSGTXT.BBS").size(), 4u * 256);
  EXPECT_EQ(Record("MSGTXT.BBS", 256, 3), testsupport::TextRecordBytes("Thanks!\r\n")[0]);
  ASSERT_EQ(File("MSGHDR.BBS").size(), 3u * 187);
  // The packet has the names in capitals; the base gets them in mixed case, in the header as well
  // as in the To index.
  MessageSpec local = FirstPosted(kLocal, "Sam Sysop", 0x40);
  local.reply_to = 41;
  local.subject = "Re: one";
  EXPECT_EQ(Record("MSGHDR.BBS", 187, 2), HeaderOf(local));
  EXPECT_EQ(Record("MSGTOIDX.BBS", 36, 2), testsupport::ToEntryBytes("Sam Sysop"));
  // An index record is the message number, low byte first, followed by the area number.
  EXPECT_EQ(Record("MSGIDX.BBS", 3, 2), (Bytes{43, 0, kLocal}));
  EXPECT_FALSE(std::filesystem::exists(dir + "ECHOMAIL.BBS"));
  EXPECT_FALSE(std::filesystem::exists(dir + "NETMAIL.BBS"));

  const std::string status = StatusText();
  EXPECT_NE(status.find("Posting message #43 to General - Board 1 Local Mail"), std::string::npos)
      << status;
  EXPECT_NE(status.find("Joe Blow                   Sam Sysop                  Re: one"),
            std::string::npos)
      << status;
}

TEST_F(ReplyPostingTest, EchomailGetsItsOriginLineAndPendingEntry) {
  Open();
  // The posting must add its entry behind this one, not replace the file.
  testsupport::WriteFileBytes(dir + "ECHOMAIL.BBS", {7, 0});  // an entry of another program
  ASSERT_EQ(Post({.status = '*', .to = "ALL", .conference = kEcho, .text = "Hi all\r\n"}),
            PostOutcome::kPosted);
  // The area's own address (aka 3) in the origin line and the origin fields.
  const std::string text = "Hi all\r\n\r---\r * Origin: The North BBS (1:100/200.7)\r";
  EXPECT_EQ(Record("MSGTXT.BBS", 256, 3), testsupport::TextRecordBytes(text)[0]);
  // The point of the address, 7, appears in the origin line; of the address, only zone, net and
  // node are set in the expected header.
  MessageSpec echo = FirstPosted(kEcho, "All", 0x68);
  echo.orig_zone = 1;
  echo.orig_net = 100;
  echo.orig_node = 200;
  EXPECT_EQ(Record("MSGHDR.BBS", 187, 2), HeaderOf(echo));
  // The pending entry names the header's record.
  EXPECT_EQ(File("ECHOMAIL.BBS"), (Bytes{7, 0, 2, 0}));
  EXPECT_NE(StatusText().find("Posting message #43 to Fido Chat - Board 2 Echomail"),
            std::string::npos);
}

TEST_F(ReplyPostingTest, MarkedExportedEchomailIsStillListed) {
  Open();
  mark_echo_exported_ = true;
  // With a tear line already closing the text, the origin line follows it directly. Without the
  // flag a blank line and a second "---" would be put in between, as in the test before.
  tear_line_seen_ = true;
  ASSERT_EQ(Post({.conference = kEcho, .text = "x\r\n---\r\n"}), PostOutcome::kPosted);
  // Byte 24 holds the attributes. Of the 0x68 expected in the test before, where /E is off and the
  // status is '*', only 0x40 is left.
  EXPECT_EQ(Record("MSGHDR.BBS", 187, 2)[24], 0x40);
  EXPECT_EQ(
      Record("MSGTXT.BBS", 256, 3),
      testsupport::TextRecordBytes("x\r\n---\r\n * Origin: The North BBS (1:100/200.7)\r")[0]);
  EXPECT_EQ(File("ECHOMAIL.BBS"), (Bytes{2, 0}));
}

TEST_F(ReplyPostingTest, NetmailWithDestination) {
  Open();
  // The destination line is recognised in small letters too, and its 1:2/3 ends up in the three
  // destination fields of the header.
  ASSERT_EQ(Post({.to = "SOMEONE", .conference = kNet, .text = "net> 1:2/3\r\nHello\r\n"}),
            PostOutcome::kPosted);
  MessageSpec net = FirstPosted(kNet, "Someone", 0x46);
  net.dest_zone = 1;
  net.dest_net = 2;
  net.dest_node = 3;
  net.orig_zone = 2;
  net.orig_net = 280;
  net.orig_node = 4;
  EXPECT_EQ(Record("MSGHDR.BBS", 187, 2), HeaderOf(net));
  EXPECT_EQ(File("NETMAIL.BBS"), (Bytes{2, 0}));
  EXPECT_FALSE(std::filesystem::exists(dir + "ECHOMAIL.BBS"));
  EXPECT_NE(StatusText().find("Board 3 NetMail"), std::string::npos);
}

TEST_F(ReplyPostingTest, TextRecordsAreFilledTo255) {
  Open();
  std::string text;
  // 320 characters need two records, 255 in the first and 65 in the second, so the file grows from
  // three records to five.
  for (int i = 0; i < 320; ++i) text += static_cast<char>('a' + i % 26);
  ASSERT_EQ(Post({.conference = kLocal, .text = text}), PostOutcome::kPosted);
  const std::vector<Bytes> records = testsupport::TextRecordBytes(text);
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(File("MSGTXT.BBS").size(), 5u * 256);
  EXPECT_EQ(Record("MSGTXT.BBS", 256, 3), records[0]);
  EXPECT_EQ(Record("MSGTXT.BBS", 256, 4), records[1]);
  const Bytes header = Record("MSGHDR.BBS", 187, 2);
  EXPECT_EQ(header[8] | header[9] << 8, 3);    // TextStart
  EXPECT_EQ(header[10] | header[11] << 8, 2);  // TextCount
}

TEST_F(ReplyPostingTest, PrivateAreaAndConsecutiveNumbers) {
  Open();
  ASSERT_EQ(Post({.conference = kPrivate, .text = "a"}), PostOutcome::kPosted);
  // The second reply can only get number 44 if the first posting's new high number was stored and
  // taken up again.
  ASSERT_EQ(Post({.conference = kPrivate, .text = "b"}), PostOutcome::kPosted);
  EXPECT_EQ(Record("MSGHDR.BBS", 187, 2)[24], 0x48);
  EXPECT_EQ(Record("MSGIDX.BBS", 3, 2), (Bytes{43, 0, kPrivate}));
  EXPECT_EQ(Record("MSGIDX.BBS", 3, 3), (Bytes{44, 0, kPrivate}));
  const Bytes info = File("MSGINFO.BBS");
  EXPECT_EQ(info[2], 44);
  EXPECT_EQ(info[4 + 2 * kPrivate], 2);
}

TEST_F(ReplyPostingTest, ConferenceThatIsNoAreaIsNotPosted) {
  Open();
  const char* files[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGHDR.BBS", "MSGTXT.BBS"};
  std::vector<Bytes> before;
  for (const char* f : files) before.push_back(File(f));
  // 0 and 201 lie outside the areas; 257 would be area 1 by its low byte;
  // 5 is an unused slot.
  for (const std::uint16_t conference : std::initializer_list<std::uint16_t>{0, 201, 257, 5}) {
    EXPECT_EQ(Post({.conference = conference, .text = "x"}), PostOutcome::kNoSuchArea)
        << conference;
    EXPECT_NE(StatusText().find("Conference " + std::to_string(conference) +
                                " is no message area: reply not posted"),
              std::string::npos)
        << StatusText();
  }
  // Compared once after all four refusals, so a write by any one of them would show.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(File(files[i]), before[i]) << files[i];
}

TEST_F(ReplyPostingTest, EachPostingLocksOnceAndUnlocksOnce) {
  Open();
  testsupport::ScriptedLockDevice device;
  // The device is put in place after Open, once the session has been prepared, and locking is
  // switched on explicitly so that the posting goes through the device.
  session.lock_device = &device;
  session.locking_in_use = true;
  ASSERT_EQ(Post({.conference = kEcho, .text = "x"}), PostOutcome::kPosted);
  EXPECT_EQ(device.Locks(), 1);
  EXPECT_EQ(device.Unlocks(), 1);
  // One lock and one unlock make two calls, the lock first; it covers the single byte at offset
  // 407.
  ASSERT_EQ(device.calls.size(), 2u);
  EXPECT_EQ(device.calls[0].offset, 407u);
  EXPECT_EQ(device.calls[0].length, 1u);
  EXPECT_FALSE(session.lock_handle.IsOpen());
}

TEST_F(ReplyPostingTest, BusyBaseWritesNothing) {
  Open();
  // One scripted result is given, yet 151 attempts have to fail, so the test relies on the device
  // repeating it.
  testsupport::ScriptedLockDevice device({33});
  session.lock_device = &device;
  session.locking_in_use = true;
  const char* files[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGHDR.BBS", "MSGTXT.BBS"};
  std::vector<Bytes> before;
  for (const char* f : files) before.push_back(File(f));
  EXPECT_EQ(Post({.conference = kEcho, .text = "x"}), PostOutcome::kBaseBusy);
  // The first attempt plus 150 retries, with a sleep of 100 before each retry. As the lock was
  // never obtained, there must be no unlock either.
  EXPECT_EQ(device.Locks(), 151);
  EXPECT_EQ(device.Unlocks(), 0);
  EXPECT_EQ(std::count(clock_.sleeps.begin(), clock_.sleeps.end(), 100u), 150);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(File(files[i]), before[i]) << files[i];
  EXPECT_FALSE(std::filesystem::exists(dir + "ECHOMAIL.BBS"));
  EXPECT_NE(StatusText().find("Message base busy: reply to Fido Chat not posted, import stopped"),
            std::string::npos)
      << StatusText();
}

TEST_F(ReplyPostingTest, FullBaseWritesNothing) {
  // Another node took the last number after the import measured the packet.
  spec_.info.high = 32767;
  Open();
  const char* files[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGHDR.BBS", "MSGTXT.BBS"};
  std::vector<Bytes> before;
  for (const char* f : files) before.push_back(File(f));
  EXPECT_EQ(Post({.conference = kEcho, .text = "x"}), PostOutcome::kBaseFull);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(File(files[i]), before[i]) << files[i];
  EXPECT_FALSE(std::filesystem::exists(dir + "ECHOMAIL.BBS"));
  // A refusal for lack of room must also leave the lock handle closed, or later postings would
  // find it still open.
  EXPECT_FALSE(session.lock_handle.IsOpen());
  EXPECT_NE(StatusText().find("Message base full: reply to Fido Chat not posted, import stopped"),
            std::string::npos)
      << StatusText();
  EXPECT_NE(StatusText().find("Base full (#32767 of 32767, 3 of 65536 text records)"),
            std::string::npos)
      << StatusText();
}

// Another node (a session of its own on the board, with its own journal)
// posts between our postings, first only adding to the journal, then
// compacting it: a reply it recorded is passed over as posted with the
// number it got there, and ours stay known as posted.
TEST_F(ReplyPostingTest, AReplyAnotherNodePostedBetweenOursIsPassedOver) {
  Open();
  const std::string journal = dir + board::kJournalName;
  // Three postings short of the length at which the next posting compacts.
  testsupport::WriteFileBytes(journal, testsupport::JournalBytes(2 * board::kJournalKeeps - 3));
  board::BoardSession node;
  testsupport::OpenTestBoard(node, dir);
  const auto post_there = [&](const board::ReplyFingerprint& f) {
    board::MsgHeader header;
    header.SetAreaNumber(kLocal);
    header.SetToName("All");
    // AppendMessage is called directly here, so the lock that PostReply would otherwise take has
    // to be taken and released by hand.
    EXPECT_TRUE(board::LockMessageBase(node));
    const board::AppendedMessage appended =
        board::AppendMessage(node, header, "theirs\r", {}, {.fingerprint = f});
    board::UnlockMessageBase(node);
    return appended.msg_number;
  };
  const auto passed_over_as = [&](const board::ReplyFingerprint& f) {
    PostingResult result;
    EXPECT_EQ(Post({.conference = kLocal, .text = "sent again"}, f, &result),
              PostOutcome::kAlreadyPosted);
    return result.msg_number;
  };
  const board::ReplyFingerprint ours{101, 1}, appended{102, 1}, filling{103, 1},
      after_compaction{104, 1}, later{105, 1};

  PostingResult our_result;
  ASSERT_EQ(Post({.conference = kLocal, .text = "ours"}, ours, &our_result), PostOutcome::kPosted);
  const std::uint16_t appended_number = post_there(appended);
  // Our session has already read the journal for its own posting, so it must notice the entry that
  // was added since.
  EXPECT_EQ(passed_over_as(appended), appended_number);

  post_there(filling);  // the journal now as long as a posting compacts it at
  const std::uint16_t compacted_number = post_there(after_compaction);
  // Uncompacted, the journal would have 2 * kJournalKeeps + 1 entries by now. The limit leaves
  // room for ten more than kJournalKeeps.
  EXPECT_LT(std::filesystem::file_size(journal), 1024 + 24 * (board::kJournalKeeps + 10));
  // The file is now shorter than when our session last read it, so going on from the old end would
  // miss this entry. The two checks after it make sure that earlier postings also survived the
  // compaction.
  EXPECT_EQ(passed_over_as(after_compaction), compacted_number);
  EXPECT_EQ(passed_over_as(appended), appended_number);
  EXPECT_EQ(passed_over_as(ours), our_result.msg_number);
  ASSERT_EQ(Post({.conference = kLocal, .text = "later"}, later), PostOutcome::kPosted);

  // The journal as a fresh read finds it: ours last, the compacted ones gone.
  board::PostingJournal fresh;
  ASSERT_TRUE(fresh.Look(session));
  // The number follows directly on the other node's last one, which shows that the replies passed
  // over in between used up none.
  EXPECT_EQ(fresh.FindPosted(later), std::uint16_t(compacted_number + 1));
  EXPECT_EQ(fresh.FindPosted({0, 7}), std::nullopt);
  EXPECT_EQ(board::BaseOutOfStep(session), "");
}

}  // namespace
}  // namespace importer
