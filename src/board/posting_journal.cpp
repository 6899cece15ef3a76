#include "board/posting_journal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "board/board_open.h"
#include "board/board_session.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/run_error.h"

namespace board {
namespace {

// The layout: a block of kHeadSize bytes (magic, undo record, rewrite
// number, checksum of the block), then the fingerprints, kEntrySize bytes
// each, oldest first.
constexpr std::array<std::uint8_t, 8> kMagic = {'D', 'M', 'J', 'R', 'N', 'L', '0', '1'};
constexpr std::size_t kHeadSize = 1024;
constexpr std::size_t kEntrySize = 24;
constexpr std::size_t kHeadChecksumAt = kHeadSize - 8;
constexpr std::size_t kUndoStateAt = 8, kPendingKindAt = 9, kMsgNumberAt = 10,
                      kHasFingerprintAt = 12, kFingerprintAt = 16, kEntriesBeforeAt = 32,
                      kSizesBeforeAt = 40, kSizesAfterAt = 80, kInfoBeforeAt = 120,
                      kInfoAfterAt = kInfoBeforeAt + MsgBaseInfo::kSize;
constexpr std::size_t kRewriteAt = 1008;
static_assert(kInfoAfterAt + MsgBaseInfo::kSize <= kRewriteAt);
static_assert(kRewriteAt + 8 <= kHeadChecksumAt);
constexpr std::size_t kEntryCheckAt = 20;

using Bytes = std::vector<std::uint8_t>;

std::uint64_t Fnv64(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const std::uint8_t c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

void Put64(std::span<std::uint8_t> b, std::size_t at, std::uint64_t v) {
  for (std::size_t i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t Get64(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
  return v;
}
void Put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

Bytes EncodeHead(const UndoRecord& u, std::uint64_t rewrite) {
  Bytes b(kHeadSize, 0);
  std::copy(kMagic.begin(), kMagic.end(), b.begin());
  if (u.pending) {
    b[kUndoStateAt] = 1;
    b[kPendingKindAt] = static_cast<std::uint8_t>(u.pending_kind);
    Put16(b, kMsgNumberAt, u.msg_number);
    if (u.fingerprint) {
      b[kHasFingerprintAt] = 1;
      Put64(b, kFingerprintAt, u.fingerprint->low);
      Put64(b, kFingerprintAt + 8, u.fingerprint->high);
    }
    Put64(b, kEntriesBeforeAt, u.entries_before);
    for (std::size_t i = 0; i < kPostingFiles; ++i) {
      Put64(b, kSizesBeforeAt + 8 * i, u.size_before[i]);
      Put64(b, kSizesAfterAt + 8 * i, u.size_after[i]);
    }
    std::copy(u.info_before.raw.begin(), u.info_before.raw.end(), b.begin() + kInfoBeforeAt);
    std::copy(u.info_after.raw.begin(), u.info_after.raw.end(), b.begin() + kInfoAfterAt);
  }
  Put64(b, kRewriteAt, rewrite);
  Put64(b, kHeadChecksumAt, Fnv64(std::span(b).first(kHeadChecksumAt)));
  return b;
}

bool HeadIntact(std::span<const std::uint8_t> b) {
  return Get64(b, kHeadChecksumAt) == Fnv64(b.first(kHeadChecksumAt));
}

// The rewrite number of an intact head; 0 for a torn one, or one written
// before the number was kept.
std::uint64_t RewriteOf(std::span<const std::uint8_t> b) {
  return HeadIntact(b) ? Get64(b, kRewriteAt) : 0;
}

// The number a writer puts in the head before it rewrites entries: the one
// after the head's, or, with none to count on from, one no earlier head is
// likely to have held.
std::uint64_t NextRewrite(std::uint64_t from) {
  if (from != 0 && from + 1 != 0) return from + 1;
  std::random_device random;
  const auto now =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const std::uint64_t fresh =
      ((static_cast<std::uint64_t>(random()) << 32) ^ random() ^ (now * 0x9E3779B97F4A7C15ULL));
  return fresh != 0 ? fresh : 1;
}

// A head whose checksum fails was torn while it was written: the undo record
// is written only before the base is touched and cleared only once the base
// is whole on disk, so either way the base needs nothing of it.
UndoRecord DecodeUndo(std::span<const std::uint8_t> b) {
  UndoRecord u;
  if (!HeadIntact(b) || b[kUndoStateAt] != 1) return u;
  u.pending = true;
  u.pending_kind = static_cast<PendingKind>(b[kPendingKindAt]);
  u.msg_number = Get16(b, kMsgNumberAt);
  if (b[kHasFingerprintAt] == 1)
    u.fingerprint = ReplyFingerprint{Get64(b, kFingerprintAt), Get64(b, kFingerprintAt + 8)};
  u.entries_before = Get64(b, kEntriesBeforeAt);
  for (std::size_t i = 0; i < kPostingFiles; ++i) {
    u.size_before[i] = Get64(b, kSizesBeforeAt + 8 * i);
    u.size_after[i] = Get64(b, kSizesAfterAt + 8 * i);
  }
  std::copy_n(b.begin() + kInfoBeforeAt, MsgBaseInfo::kSize, u.info_before.raw.begin());
  std::copy_n(b.begin() + kInfoAfterAt, MsgBaseInfo::kSize, u.info_after.raw.begin());
  return u;
}

void EncodeEntry(const JournalEntry& e, std::span<std::uint8_t> b) {
  std::fill(b.begin(), b.end(), 0);
  Put64(b, 0, e.fingerprint.low);
  Put64(b, 8, e.fingerprint.high);
  Put16(b, 16, e.msg_number);
  const std::uint64_t check = Fnv64(b.first(kEntryCheckAt));
  for (std::size_t i = 0; i < 4; ++i)
    b[kEntryCheckAt + i] = static_cast<std::uint8_t>(check >> (8 * i));
}

bool DecodeEntry(std::span<const std::uint8_t> b, JournalEntry& e) {
  const std::uint64_t check = Fnv64(b.first(kEntryCheckAt));
  for (std::size_t i = 0; i < 4; ++i)
    if (b[kEntryCheckAt + i] != static_cast<std::uint8_t>(check >> (8 * i))) return false;
  e.fingerprint = {Get64(b, 0), Get64(b, 8)};
  e.msg_number = Get16(b, 16);
  return true;
}

std::uint64_t EntriesEnd(std::size_t count) {
  return kHeadSize + static_cast<std::uint64_t>(count) * kEntrySize;
}

// The entries of a journal of that size to be taken as written: entries
// past those an unfinished posting found belong to that posting and may be
// torn, and its recovery cuts them off.
std::size_t TrustedEntries(std::uint64_t size, const UndoRecord& undo) {
  const std::size_t whole = static_cast<std::size_t>((size - kHeadSize) / kEntrySize);
  return undo.pending ? std::min<std::size_t>(whole, undo.entries_before) : whole;
}

// Damage no unfinished posting explains: a part entry at the end.
bool EndsInAPartEntry(std::uint64_t size, const UndoRecord& undo) {
  return !undo.pending && (size - kHeadSize) % kEntrySize != 0;
}

}  // namespace

ReplyFingerprint FingerprintOf(std::span<const std::uint8_t> blocks) {
  __extension__ using Wide = unsigned __int128;
  const Wide prime = (static_cast<Wide>(1) << 88) + 0x13B;
  Wide h = (static_cast<Wide>(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
  for (const std::uint8_t c : blocks) {
    h ^= c;
    h *= prime;
  }
  return {static_cast<std::uint64_t>(h), static_cast<std::uint64_t>(h >> 64)};
}

std::string PendingListName(const BoardSession& board, PendingKind kind) {
  return board.message_base_path +
         (kind == PendingKind::kEchomail ? "ECHOMAIL.BBS" : "NETMAIL.BBS");
}

bool PostingJournal::Open(const BoardSession& board) {
  // Opened afresh by name each time: another program may have put another
  // file in its place.
  file_.Close();
  const std::string name = board.message_base_path + kJournalName;
  int error = OpenBoardFile(file_, name, 1);
  if (error == platform::kDosFileNotFound) error = file_.Create();
  if (error != platform::kDosOk) platform::RunTimeError(error, name, "cannot open the file");
  const std::uint64_t size = file_.SizeInBytes();
  if (size == 0) {  // new, or made by a run that ended before its first write
    seen_rewrite_ = 0;
    StartAfresh();
    return true;
  }
  if (ReadChanges(size)) return true;
  Bytes bytes(static_cast<std::size_t>(size));
  file_.Seek(0);
  file_.ReadRecords(bytes);
  if (!Decode(bytes)) {
    StartAfresh();
    return false;
  }
  return true;
}

void PostingJournal::Forget() {
  undo_ = {};
  entries_.clear();
  posted_.clear();
  rewrite_ = seen_rewrite_ = 0;
}

bool PostingJournal::Look(const BoardSession& board) {
  Forget();
  const std::string name = board.message_base_path + kJournalName;
  platform::TypedFile file;
  const int error = OpenBoardFile(file, name, 1);
  if (error == platform::kDosFileNotFound) return true;
  if (error != platform::kDosOk) platform::RunTimeError(error, name, "cannot open the file");
  const std::uint64_t size = file.SizeInBytes();
  if (size == 0) return true;
  Bytes bytes(static_cast<std::size_t>(size));
  file.Seek(0);
  file.ReadRecords(bytes);
  if (Decode(bytes)) return true;
  Forget();
  return false;
}

bool PostingJournal::Decode(std::span<const std::uint8_t> bytes) {
  Forget();
  const std::uint64_t size = bytes.size();
  if (size < kHeadSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return false;
  const std::span<const std::uint8_t> head = bytes.first(kHeadSize);
  seen_rewrite_ = RewriteOf(head);
  undo_ = DecodeUndo(head);
  if (EndsInAPartEntry(size, undo_)) return false;
  const std::size_t trusted = TrustedEntries(size, undo_);
  entries_.resize(trusted);
  posted_.reserve(trusted);
  for (std::size_t i = 0; i < trusted; ++i) {
    if (!DecodeEntry(bytes.subspan(EntriesEnd(i), kEntrySize), entries_[i])) return false;
    posted_[entries_[i].fingerprint] = entries_[i].msg_number;
  }
  rewrite_ = seen_rewrite_;
  return true;
}

// The entries held are still the file's when its head holds the rewrite
// number they were read or written under, the file holds at least as many
// trusted entries, and the last one held is still there byte for byte.
// Between two such holds only entries were added (a posting's own torn ones
// being cut off is no change to the finished ones), so only they are read,
// from the last one held on, in one piece.
bool PostingJournal::ReadChanges(std::uint64_t size) {
  if (rewrite_ == 0 || size < kHeadSize) return false;
  Bytes head(kHeadSize);
  file_.Seek(0);
  file_.ReadRecords(head);
  if (!std::equal(kMagic.begin(), kMagic.end(), head.begin()) || RewriteOf(head) != rewrite_)
    return false;
  const UndoRecord undo = DecodeUndo(head);
  if (EndsInAPartEntry(size, undo)) return false;
  const std::size_t trusted = TrustedEntries(size, undo);
  const std::size_t held = entries_.size();
  if (trusted < held) return false;
  const std::size_t from = held == 0 ? 0 : held - 1;
  std::vector<JournalEntry> added;
  if (trusted > from) {
    Bytes bytes((trusted - from) * kEntrySize);
    file_.Seek(static_cast<std::uint32_t>(EntriesEnd(from)));
    file_.ReadRecords(bytes);
    std::size_t at = 0;
    if (held > 0) {
      std::array<std::uint8_t, kEntrySize> last{};
      EncodeEntry(entries_.back(), last);
      if (!std::equal(last.begin(), last.end(), bytes.begin())) return false;
      at = kEntrySize;
    }
    added.resize((bytes.size() - at) / kEntrySize);
    for (JournalEntry& entry : added) {
      if (!DecodeEntry(std::span(bytes).subspan(at, kEntrySize), entry)) return false;
      at += kEntrySize;
    }
  }
  undo_ = undo;
  seen_rewrite_ = rewrite_;
  for (const JournalEntry& entry : added) Add(entry);
  return true;
}

void PostingJournal::Add(const JournalEntry& entry) {
  entries_.push_back(entry);
  posted_[entry.fingerprint] = entry.msg_number;
}

void PostingJournal::KeepFirst(std::size_t count) {
  if (entries_.size() <= count) return;
  entries_.resize(count);
  posted_.clear();
  for (const JournalEntry& entry : entries_) posted_[entry.fingerprint] = entry.msg_number;
}

std::optional<std::uint16_t> PostingJournal::FindPosted(const ReplyFingerprint& f) const {
  const auto it = posted_.find(f);
  if (it == posted_.end()) return std::nullopt;
  return it->second;
}

// A journal read with no rewrite number (written before the number was
// kept, or its head torn) gets one with its first head written here, so
// that the holds after it need not read it whole.
void PostingJournal::WriteUndo() {
  if (rewrite_ == 0) rewrite_ = NextRewrite(0);
  const Bytes head = EncodeHead(undo_, rewrite_);
  file_.Seek(0);
  file_.WriteRecords(head);
  file_.SyncData();
}

// The number after the one of the head it replaces, when that could be
// read: whoever holds the entries of before reads the journal whole.
void PostingJournal::StartAfresh() {
  const std::uint64_t replaced = seen_rewrite_;
  Forget();
  rewrite_ = NextRewrite(replaced);
  file_.TruncateBytes(0);
  WriteUndo();
}

// Keeps the newest kJournalKeeps entries once twice as many are held: they
// are copied to the front in one write, from a part of the file the copy
// does not overwrite, so a kill during it leaves every one of them in place.
// The head with the next rewrite number reaches the disk first, so that
// whoever holds the entries of before reads the journal whole, even when the
// copy is all that was done of it.
void PostingJournal::Compact() {
  if (entries_.size() < 2 * kJournalKeeps) return;
  rewrite_ = NextRewrite(rewrite_);
  WriteUndo();
  entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(kJournalKeeps));
  posted_.clear();
  for (const JournalEntry& entry : entries_) posted_[entry.fingerprint] = entry.msg_number;
  Bytes bytes(entries_.size() * kEntrySize);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    EncodeEntry(entries_[i], std::span(bytes).subspan(i * kEntrySize, kEntrySize));
  file_.Seek(kHeadSize);
  file_.WriteRecords(bytes);
  file_.SyncData();
  file_.TruncateBytes(EntriesEnd(entries_.size()));
  file_.SyncData();
}

void PostingJournal::Begin(const UndoRecord& undo) {
  Compact();
  undo_ = undo;
  undo_.pending = true;
  undo_.entries_before = entries_.size();
  WriteUndo();
}

// The entries an unfinished posting found, at most as many as the file
// holds: a compaction killed after its head reached the disk leaves the
// record of a posting before it, counted in the entries of before the cut.
std::size_t PostingJournal::EntriesBeforePosting() const {
  return std::min<std::size_t>(static_cast<std::size_t>(undo_.entries_before), entries_.size());
}

void PostingJournal::Complete() {
  const std::size_t before = EntriesBeforePosting();
  KeepFirst(before);
  if (file_.SizeInBytes() > EntriesEnd(before)) file_.TruncateBytes(EntriesEnd(before));
  if (undo_.fingerprint) {
    const JournalEntry entry{*undo_.fingerprint, undo_.msg_number};
    std::array<std::uint8_t, kEntrySize> bytes{};
    EncodeEntry(entry, bytes);
    file_.Seek(static_cast<std::uint32_t>(EntriesEnd(before)));
    file_.WriteRecords(bytes);
    file_.SyncData();
    Add(entry);
  }
  undo_ = {};
  WriteUndo();
}

void PostingJournal::Drop() {
  const std::size_t before = EntriesBeforePosting();
  KeepFirst(before);
  if (file_.SizeInBytes() > EntriesEnd(entries_.size()))
    file_.TruncateBytes(EntriesEnd(entries_.size()));
  undo_ = {};
  WriteUndo();
}

namespace {

// The files of a posting by name, as the undo record orders them; empty for
// a pending list the posting did not append to.
std::array<std::string, kPostingFiles> PostingFileNames(const BoardSession& b, PendingKind kind) {
  return {b.msg_txt.DosPath(), b.msg_hdr.DosPath(), b.msg_to_idx_name, b.msg_idx.DosPath(),
          kind == PendingKind::kNone ? std::string() : PendingListName(b, kind)};
}

// Each byte as before the posting or as the posting writes it: a write of
// MSGINFO.BBS that was cut short.
bool InfoBetween(const MsgBaseInfo& now, const UndoRecord& u) {
  for (std::size_t i = 0; i < MsgBaseInfo::kSize; ++i)
    if (now.raw[i] != u.info_before.raw[i] && now.raw[i] != u.info_after.raw[i]) return false;
  return true;
}

// The unfinished posting of the journal, open under the lock, rolled back or
// completed where the files allow it.
void FinishOrUndo(BoardSession& b, PostingJournal& journal) {
  const UndoRecord& u = journal.Undo();
  if (!u.pending) return;

  const std::array<std::string, kPostingFiles> names = PostingFileNames(b, u.pending_kind);
  std::array<platform::TypedFile, kPostingFiles> files;
  std::array<std::uint64_t, kPostingFiles> sizes{};
  for (std::size_t i = 0; i < kPostingFiles; ++i) {
    if (names[i].empty()) continue;
    const int error = OpenBoardFile(files[i], names[i], 1);
    if (error == platform::kDosOk) {
      sizes[i] = files[i].SizeInBytes();
    } else if (error != platform::kDosFileNotFound || u.size_before[i] != 0) {
      return;  // nothing to judge by: the base check tells
    }
    if (sizes[i] < u.size_before[i] || sizes[i] > u.size_after[i]) return;
  }
  platform::TypedFile info_file;
  if (OpenBoardFile<MsgBaseInfo>(info_file, b.msg_info_name) != platform::kDosOk) return;
  MsgBaseInfo info;
  if (info_file.SizeInRecords() < 1) return;
  info_file.Read(info.bytes());
  if (!InfoBetween(info, u)) return;

  bool whole = info.raw == u.info_after.raw;
  for (std::size_t i = 0; i < kPostingFiles; ++i)
    if (!names[i].empty() && sizes[i] != u.size_after[i]) whole = false;
  if (whole) {
    // Every byte of it is there: only its journal entry was left to write.
    for (std::size_t i = 0; i < kPostingFiles; ++i)
      if (files[i].IsOpen()) files[i].SyncData();
    info_file.SyncData();
    journal.Complete();
    return;
  }
  for (std::size_t i = 0; i < kPostingFiles; ++i) {
    if (!files[i].IsOpen() || sizes[i] == u.size_before[i]) continue;
    files[i].TruncateBytes(u.size_before[i]);
    files[i].SyncData();
  }
  if (info.raw != u.info_before.raw) {
    info_file.Seek(0);
    info_file.Write(u.info_before.bytes());
    info_file.SyncData();
  }
  journal.Drop();
}

}  // namespace

bool RecoverUnfinishedPosting(BoardSession& b) {
  // Without a journal no posting of this program is under way: none is made
  // here, so that an export never needs to create a file in the base.
  if (!platform::FileExists(b.message_base_path + kJournalName)) {
    b.journal.Forget();
    return true;
  }
  const bool intact = b.journal.Open(b);
  FinishOrUndo(b, b.journal);
  b.journal.Close();
  return intact;
}

std::string BaseOutOfStep(BoardSession& b) {
  ReopenOrEnd(b.msg_txt);
  ReopenOrEnd(b.msg_hdr);
  ReopenOrEnd(b.msg_idx);
  platform::TypedFile to_file;
  const bool has_to = OpenBoardFile<MsgToEntry>(to_file, b.msg_to_idx_name) == platform::kDosOk;
  struct Part {
    platform::TypedFile* file;
    const char* name;
  };
  const Part parts[] = {{&b.msg_txt, "MSGTXT.BBS"},
                        {&b.msg_hdr, "MSGHDR.BBS"},
                        {&b.msg_idx, "MSGIDX.BBS"},
                        {&to_file, "MSGTOIDX.BBS"}};
  for (const Part& part : parts) {
    if (!part.file->IsOpen()) continue;
    if (part.file->SizeInBytes() % part.file->RecordSize() != 0)
      return std::string(part.name) + " ends in a part of a record";
  }
  const std::uint32_t headers = b.msg_hdr.SizeInRecords();
  const std::uint32_t entries = b.msg_idx.SizeInRecords();
  const std::uint32_t to_entries = has_to ? to_file.SizeInRecords() : headers;
  if (headers != entries || headers != to_entries) {
    return "MSGHDR.BBS holds " + std::to_string(headers) + " headers, MSGIDX.BBS " +
           std::to_string(entries) + ", MSGTOIDX.BBS " + std::to_string(to_entries);
  }
  if (headers == 0) return {};
  MsgHeader last;
  b.msg_hdr.Seek(headers - 1);
  b.msg_hdr.ReadFresh(last.bytes());
  MsgIndexEntry entry;
  b.msg_idx.Seek(entries - 1);
  b.msg_idx.ReadFresh(entry.bytes());
  if (static_cast<std::uint32_t>(last.TextStart()) + last.TextCount() > b.msg_txt.SizeInRecords())
    return "MSGHDR.BBS's last header has its text past the end of MSGTXT.BBS";
  if (entry.MsgNumber() != static_cast<std::int16_t>(last.MsgNumber()) ||
      entry.AreaNumber() != last.AreaNumber()) {
    return "MSGIDX.BBS's last entry names #" + std::to_string(entry.MsgNumber()) +
           ", MSGHDR.BBS's last header is #" + std::to_string(last.MsgNumber());
  }
  platform::TypedFile info_file;
  OpenBoardFileOrEnd<MsgBaseInfo>(info_file, b.msg_info_name);
  MsgBaseInfo info;
  info_file.Read(info.bytes());
  // A deleted message (index number -1, as the board marks it) keeps its
  // place in the files but no number the counters count to.
  if (entry.MsgNumber() > 0 && info.HighMsgNumber() < last.MsgNumber()) {
    return "MSGINFO.BBS counts to #" + std::to_string(info.HighMsgNumber()) +
           ", MSGHDR.BBS's last header is #" + std::to_string(last.MsgNumber());
  }
  return {};
}

}  // namespace board
