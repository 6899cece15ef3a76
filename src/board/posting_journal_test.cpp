#include "board/posting_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "board/msgbase_append.h"
#include "boardwriter/board_writer.h"
#include "support/board_fixture.h"

namespace board {
namespace {

using testsupport::BoardSpec;
using testsupport::Bytes;

const char* const kFiles[] = {"MSGINFO.BBS",  "MSGTXT.BBS", "MSGHDR.BBS",
                              "MSGTOIDX.BBS", "MSGIDX.BBS", "ECHOMAIL.BBS"};
using Snapshot = std::map<std::string, Bytes>;

const ReplyFingerprint kReply = FingerprintOf(std::vector<std::uint8_t>(256, 'r'));

// A board of one echomail area and one message, and one echomail posting
// made on it: the files before and after it, and its undo record, so that
// each case can put the files into a state a kill could leave and let the
// next lock find the record.
class PostingJournalTest : public testsupport::BoardTest {
 protected:
  void SetUp() override {
    BoardSpec spec;
    spec.areas = {{.number = 2, .name = "Echo", .kind = 2}};
    spec.messages = {{.area = 2, .number = 1, .text = "one\r"}};
    WriteAndOpen(spec);
    before_ = Take();
    MsgHeader header;
    header.SetAreaNumber(2);
    header.SetToName("All");
    AppendMessage(session, header, std::string(600, 'x'), {},
                  {.pending = PendingKind::kEchomail, .fingerprint = kReply});
    after_ = Take();
    undo_.pending_kind = PendingKind::kEchomail;
    undo_.msg_number = 2;
    undo_.fingerprint = kReply;
    for (std::size_t i = 0; i < kPostingFiles; ++i) {
      undo_.size_before[i] = before_[kFiles[i + 1]].size();
      undo_.size_after[i] = after_[kFiles[i + 1]].size();
    }
    std::copy(before_["MSGINFO.BBS"].begin(), before_["MSGINFO.BBS"].end(),
              undo_.info_before.raw.begin());
    std::copy(after_["MSGINFO.BBS"].begin(), after_["MSGINFO.BBS"].end(),
              undo_.info_after.raw.begin());
  }

  Snapshot Take() const {
    Snapshot s;
    for (const char* f : kFiles) s[f] = std::filesystem::exists(dir + f) ? File(f) : Bytes{};
    return s;
  }
  void Put(const Snapshot& s) const {
    for (const auto& [name, bytes] : s) testsupport::WriteFileBytes(dir + name, bytes);
  }
  // The undo record as a killed posting left it, in an empty journal.
  void LeaveUnfinished() const {
    std::filesystem::remove(dir + kJournalName);
    PostingJournal journal;
    ASSERT_TRUE(journal.Open(session));
    journal.Begin(undo_);
  }
  std::optional<std::uint16_t> Posted() const {
    PostingJournal journal;
    EXPECT_TRUE(journal.Open(session));
    EXPECT_FALSE(journal.Undo().pending);
    return journal.FindPosted(kReply);
  }

  Snapshot before_, after_;
  UndoRecord undo_;
};

// Each file anywhere between its size before and after, MSGINFO.BBS before,
// after or torn between them: rolled back to the base as before, or, when
// every byte is there, completed with its fingerprint.
TEST_F(PostingJournalTest, AnUnfinishedPostingIsRolledBackOrCompleted) {
  struct Case {
    const char* name;
    std::map<std::string, std::size_t> cut;  // file -> bytes of "after" kept
    bool torn_info;
    bool completed;
  };
  const Case cases[] = {
      {"nothing written yet",
       {{"MSGTXT.BBS", 256},
        {"MSGHDR.BBS", 187},
        {"MSGTOIDX.BBS", 36},
        {"MSGIDX.BBS", 3},
        {"ECHOMAIL.BBS", 0}},
       false,
       false},
      {"half the text",
       {{"MSGTXT.BBS", 256 + 300},
        {"MSGHDR.BBS", 187},
        {"MSGTOIDX.BBS", 36},
        {"MSGIDX.BBS", 3},
        {"ECHOMAIL.BBS", 0}},
       false,
       false},
      {"all but the pending entry", {{"ECHOMAIL.BBS", 1}}, false, false},
      {"MSGINFO.BBS torn", {}, true, false},
      {"every byte there", {}, false, true},
  };
  for (const Case& c : cases) {
    Snapshot state = after_;
    for (const auto& [file, keep] : c.cut) state[file].resize(keep);
    if (c.torn_info || !c.cut.empty()) state["MSGINFO.BBS"] = before_["MSGINFO.BBS"];
    if (c.torn_info) std::copy_n(after_["MSGINFO.BBS"].begin(), 3, state["MSGINFO.BBS"].begin());
    Put(state);
    LeaveUnfinished();
    EXPECT_TRUE(RecoverUnfinishedPosting(session)) << c.name;
    EXPECT_EQ(Take(), c.completed ? after_ : before_) << c.name;
    EXPECT_EQ(Posted(), c.completed ? std::optional<std::uint16_t>(2) : std::nullopt) << c.name;
    EXPECT_EQ(BaseOutOfStep(session), "") << c.name;
  }
}

// Something that keeps no journal wrote after the unfinished posting (a
// header appended past where the posting could have left MSGHDR.BBS, or
// MSGINFO.BBS rewritten): nothing is cut, and the base check names what
// disagrees.
TEST_F(PostingJournalTest, AFileChangedSinceIsNeverCut) {
  Snapshot state = after_;
  state["MSGINFO.BBS"] = before_["MSGINFO.BBS"];
  state["MSGIDX.BBS"].resize(3);
  state["MSGHDR.BBS"].insert(state["MSGHDR.BBS"].end(), 187, 0);
  Put(state);
  LeaveUnfinished();
  RecoverUnfinishedPosting(session);
  EXPECT_EQ(Take(), state);
  EXPECT_EQ(BaseOutOfStep(session), "MSGHDR.BBS holds 3 headers, MSGIDX.BBS 1, MSGTOIDX.BBS 2");

  Put(after_);
  Snapshot info_changed = after_;
  info_changed["MSGINFO.BBS"][0] ^= 0xFF;  // LowMsgNumber, by a board utility
  Put(info_changed);
  LeaveUnfinished();
  RecoverUnfinishedPosting(session);
  EXPECT_EQ(Take(), info_changed);
}

TEST_F(PostingJournalTest, BaseOutOfStepNamesWhatDisagrees) {
  struct Case {
    const char* name;
    std::string file;
    std::function<void(Bytes&)> change;
    std::string line;
  };
  const Case cases[] = {
      {"part record", "MSGIDX.BBS", [](Bytes& b) { b.pop_back(); },
       "MSGIDX.BBS ends in a part of a record"},
      {"text past the end", "MSGTXT.BBS", [](Bytes& b) { b.resize(256 * 2); },
       "MSGHDR.BBS's last header has its text past the end of MSGTXT.BBS"},
      {"index of another message", "MSGIDX.BBS", [](Bytes& b) { b[3] = 9; },
       "MSGIDX.BBS's last entry names #9, MSGHDR.BBS's last header is #2"},
      {"counters behind", "MSGINFO.BBS", [](Bytes& b) { b[2] = 1; },
       "MSGINFO.BBS counts to #1, MSGHDR.BBS's last header is #2"},
  };
  for (const Case& c : cases) {
    Snapshot state = after_;
    c.change(state[c.file]);
    Put(state);
    EXPECT_EQ(BaseOutOfStep(session), c.line) << c.name;
  }
}

// The newest message deleted (number -1 in its index entry and header, as
// the board leaves it until the base is packed) is a base in step.
TEST_F(PostingJournalTest, ANewestMessageDeletedIsInStep) {
  Snapshot state = after_;
  // The number is the first word of either record.
  const std::pair<const char*, std::ptrdiff_t> last_records[] = {{"MSGIDX.BBS", 3},
                                                                 {"MSGHDR.BBS", 187}};
  for (const auto& [file, size] : last_records)
    std::fill_n(state[file].end() - size, 2, std::uint8_t{0xFF});
  Put(state);
  EXPECT_EQ(BaseOutOfStep(session), "");
}

// A journal that is not one is said to be damaged once and started afresh;
// its fingerprints survive reopening.
TEST_F(PostingJournalTest, ADamagedJournalIsStartedAfresh) {
  EXPECT_EQ(Posted(), std::optional<std::uint16_t>(2));
  const std::string name = dir + kJournalName;
  Bytes journal = testsupport::ReadFileBytes(name);
  for (const std::size_t at : {std::size_t{0}, journal.size() - 1}) {
    Bytes damaged = journal;
    damaged[at] ^= 0x55;
    testsupport::WriteFileBytes(name, damaged);
    PostingJournal j;
    EXPECT_FALSE(j.Open(session)) << at;
    EXPECT_EQ(j.FindPosted(kReply), std::nullopt);
    j.Close();
    EXPECT_TRUE(j.Open(session)) << at;
  }
  testsupport::WriteFileBytes(name, journal);
  // A head cut short while being written is no damage: no posting was under way.
  journal[20] ^= 0x55;
  testsupport::WriteFileBytes(name, journal);
  EXPECT_EQ(Posted(), std::optional<std::uint16_t>(2));
}

// Look reads what Open reads, and writes nothing: a missing journal stays
// missing, a damaged one damaged, an unfinished posting unfinished.
TEST_F(PostingJournalTest, LookReadsAndWritesNothing) {
  const std::string name = dir + kJournalName;
  const Bytes finished = testsupport::ReadFileBytes(name);  // the posting of SetUp
  Bytes damaged = finished;
  damaged.back() ^= 0x55;
  const struct {
    const char* what;
    std::function<void()> make;
    bool intact, pending;
    std::optional<std::uint16_t> posted;
  } cases[] = {
      {"missing", [&] { std::filesystem::remove(name); }, true, false, std::nullopt},
      {"finished", [&] { testsupport::WriteFileBytes(name, finished); }, true, false, 2},
      {"damaged", [&] { testsupport::WriteFileBytes(name, damaged); }, false, false, std::nullopt},
      {"unfinished", [&] { LeaveUnfinished(); }, true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    c.make();
    const bool existed = std::filesystem::exists(name);
    const Bytes bytes = existed ? testsupport::ReadFileBytes(name) : Bytes{};
    PostingJournal journal;
    EXPECT_EQ(journal.Look(session), c.intact) << c.what;
    EXPECT_EQ(journal.Undo().pending, c.pending) << c.what;
    EXPECT_EQ(journal.FindPosted(kReply), c.posted) << c.what;
    ASSERT_EQ(std::filesystem::exists(name), existed) << c.what;
    EXPECT_EQ(existed ? testsupport::ReadFileBytes(name) : Bytes{}, bytes) << c.what;
  }
}

// The journal keeps the newest 10,000 fingerprints once it holds twice as
// many.
TEST_F(PostingJournalTest, KeepsTheNewestTenThousand) {
  const std::string name = dir + kJournalName;
  testsupport::WriteFileBytes(name, testsupport::JournalBytes(2 * kJournalKeeps));
  PostingJournal journal;
  ASSERT_TRUE(journal.Open(session));
  EXPECT_EQ(journal.FindPosted({0, 7}), 0);
  UndoRecord undo;
  undo.fingerprint = ReplyFingerprint{1, 1};
  undo.msg_number = 9;
  journal.Begin(undo);
  journal.Complete();
  journal.Close();
  ASSERT_TRUE(journal.Open(session));
  EXPECT_EQ(journal.FindPosted({kJournalKeeps - 1, 7}), std::nullopt);
  EXPECT_EQ(journal.FindPosted({kJournalKeeps, 7}), kJournalKeeps & 0x7FFF);
  EXPECT_EQ(journal.FindPosted({2 * kJournalKeeps - 1, 7}), (2 * kJournalKeeps - 1) & 0x7FFF);
  EXPECT_EQ(journal.FindPosted({1, 1}), 9);
  EXPECT_EQ(std::filesystem::file_size(name), 1024 + 24 * (kJournalKeeps + 1));
}

// A compaction killed once its head is on the disk leaves the record of the
// posting before it counting the entries of before the cut: completing that
// posting puts its entry right after the entries left, with no gap that
// would make the journal read as damaged next time.
TEST_F(PostingJournalTest, ARecordCountingEntriesCutSinceCompletesAtTheEnd) {
  const std::string name = dir + kJournalName;
  testsupport::WriteFileBytes(name, testsupport::JournalBytes(kJournalKeeps + 5));
  {
    PostingJournal journal;
    ASSERT_TRUE(journal.Open(session));
    UndoRecord undo;
    undo.fingerprint = ReplyFingerprint{1, 1};
    undo.msg_number = 9;
    journal.Begin(undo);  // counts kJournalKeeps + 5 entries before it
    journal.Close();
  }
  std::filesystem::resize_file(name, 1024 + 24 * kJournalKeeps);  // the compaction's cut
  PostingJournal journal;
  ASSERT_TRUE(journal.Open(session));
  ASSERT_TRUE(journal.Undo().pending);
  journal.Complete();
  journal.Close();
  EXPECT_EQ(std::filesystem::file_size(name), 1024 + 24 * (kJournalKeeps + 1));
  PostingJournal again;
  ASSERT_TRUE(again.Open(session));
  EXPECT_EQ(again.FindPosted({1, 1}), 9);
  EXPECT_EQ(again.FindPosted({kJournalKeeps - 1, 7}), (kJournalKeeps - 1) & 0x7FFF);
}

// A journal object keeps what it read between holds of the lock and then
// reads only what was added; whatever another node (or a program that keeps
// no rewrite number) did to the file in between, the next Open holds what a
// fresh read of the file finds, the journal as long as before included.
TEST_F(PostingJournalTest, AJournalChangedBetweenHoldsIsFollowed) {
  const std::string name = dir + kJournalName;
  const std::size_t held = 2 * kJournalKeeps - 1;  // ours, after its own posting
  const auto post = [](PostingJournal& journal, ReplyFingerprint f, std::uint16_t number,
                       bool finished) {
    UndoRecord undo;
    undo.fingerprint = f;
    undo.msg_number = number;
    journal.Begin(undo);
    if (finished) journal.Complete();
  };
  const auto theirs = [&](ReplyFingerprint f, std::uint16_t number, bool finished = true) {
    PostingJournal journal;
    EXPECT_TRUE(journal.Open(session));
    post(journal, f, number, finished);
  };
  // What more postings of theirs would add, up to the length ours held; the
  // last one, with ending_as_ours, the same as our last entry, so that only
  // the rewrite number tells.
  const auto grow_back = [&](bool ending_as_ours) {
    Bytes bytes = testsupport::ReadFileBytes(name);
    for (std::size_t n = (bytes.size() - 1024) / 24; n < held; ++n) {
      const Bytes entry = ending_as_ours && n == held - 1
                              ? testsupport::JournalEntryBytes(1, 1, 9)
                              : testsupport::JournalEntryBytes(n, 9, static_cast<std::uint16_t>(n));
      bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    testsupport::WriteFileBytes(name, bytes);
  };
  const auto compact_and_grow_back = [&](bool ending_as_ours) {
    theirs({2, 2}, 10);
    theirs({3, 3}, 11);  // compacts first
    grow_back(ending_as_ours);
  };
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"unchanged", [] {}},
      {"appended",
       [&] {
         theirs({2, 2}, 10);
       }},
      {"appended, a fingerprint held before",
       [&] {
         theirs({5, 7}, 77);
       }},
      {"an unfinished posting of theirs",
       [&] {
         theirs({2, 2}, 10, false);
       }},
      {"compacted, then as long as before", [&] { compact_and_grow_back(false); }},
      {"compacted, then as long as before and ending as before",
       [&] { compact_and_grow_back(true); }},
      {"rewritten with no rewrite number",
       [&] { testsupport::WriteFileBytes(name, testsupport::JournalBytes(held, 8)); }},
      {"its entries rewritten, its head kept",
       [&] {
         Bytes bytes = testsupport::JournalBytes(held, 8);
         const Bytes now = testsupport::ReadFileBytes(name);
         std::copy_n(now.begin(), 1024, bytes.begin());
         testsupport::WriteFileBytes(name, bytes);
       }},
      {"damaged and started afresh by them",
       [&] {
         testsupport::WriteFileBytes(name, Bytes{'x'});
         PostingJournal journal;
         EXPECT_FALSE(journal.Open(session));
         post(journal, {2, 2}, 10, true);
       }},
      {"emptied", [&] { testsupport::WriteFileBytes(name, Bytes{}); }},
  };
  for (const auto& c : cases) {
    testsupport::WriteFileBytes(name, testsupport::JournalBytes(held - 1));
    PostingJournal ours;
    ASSERT_TRUE(ours.Open(session)) << c.what;
    post(ours, {1, 1}, 9, true);
    ours.Close();
    c.change();
    EXPECT_TRUE(ours.Open(session)) << c.what;
    ours.Close();
    PostingJournal fresh;
    ASSERT_TRUE(fresh.Look(session)) << c.what;
    EXPECT_EQ(ours.Undo().pending, fresh.Undo().pending) << c.what;
    std::size_t differ = 0;
    for (const std::uint64_t high : {7u, 8u, 9u})
      for (std::uint64_t n = 0; n < 2 * kJournalKeeps; ++n)
        if (ours.FindPosted({n, high}) != fresh.FindPosted({n, high})) ++differ;
    for (const ReplyFingerprint f : {ReplyFingerprint{1, 1}, {2, 2}, {3, 3}})
      if (ours.FindPosted(f) != fresh.FindPosted(f)) ++differ;
    EXPECT_EQ(differ, 0u) << c.what;
  }
}

TEST(FingerprintTest, OneByteMakesAnotherFingerprint) {
  std::vector<std::uint8_t> blocks(256, ' ');
  const ReplyFingerprint a = FingerprintOf(blocks);
  blocks[200] = '!';
  EXPECT_NE(FingerprintOf(blocks), a);
  blocks[200] = ' ';
  EXPECT_EQ(FingerprintOf(blocks), a);
}

}  // namespace
}  // namespace board
