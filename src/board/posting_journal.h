// The posting journal, DMJOURNL.BBS beside MSGINFO.BBS: what makes a posting
// all or nothing, and each reply posted once.
//
// Before the first byte of a posting, an undo record (the sizes of the files
// the posting appends to and MSGINFO.BBS's bytes, before and as the posting
// will leave them) goes into the journal and reaches the disk; once the base
// files are on disk too, the posted reply's fingerprint is added with the
// message number it got and the undo record is cleared. Whoever takes the
// message base lock next finds an undo record still set and undoes that
// posting, or completes its journal entry when every file already holds it
// whole; but only when every file ends where that posting could have left
// it, since other software that keeps no journal may have posted since.
//
// The journal is read and written only under the message base lock (Look
// only reads it, without). It is created when missing; a damaged one is
// started afresh, and Open says so. It keeps at least the newest
// kJournalKeeps fingerprints. The format is described in docs/host.md.
//
// A journal object keeps what it read between holds of the lock: the next
// Open reads the head and only the entries added since, unless the head's
// rewrite number (which every writer changes before it rewrites or removes
// finished entries) or the last entry it holds shows that the entries were
// rewritten; then it reads the journal whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/msgbase_records.h"
#include "platform/typed_file.h"

namespace board {

struct BoardSession;

inline constexpr const char* kJournalName = "DMJOURNL.BBS";
inline constexpr std::size_t kJournalKeeps = 10000;

// 128-bit FNV-1a of a reply's own blocks in the reply file.
struct ReplyFingerprint {
  std::uint64_t low = 0, high = 0;
  friend bool operator==(const ReplyFingerprint&, const ReplyFingerprint&) = default;
};
ReplyFingerprint FingerprintOf(std::span<const std::uint8_t> blocks);

// The files a posting appends to, in the order of the undo record.
enum PostingFile : std::size_t { kPostText, kPostHeaders, kPostToIndex, kPostIndex, kPostPending };
inline constexpr std::size_t kPostingFiles = 5;

// 0: no pending list; else the list the posting appends to.
enum class PendingKind : std::uint8_t { kNone = 0, kEchomail = 1, kNetmail = 2 };

struct UndoRecord {
  bool pending = false;
  PendingKind pending_kind = PendingKind::kNone;
  std::uint16_t msg_number = 0;
  std::optional<ReplyFingerprint> fingerprint;
  std::uint64_t entries_before = 0;  // fingerprints in the journal before the posting
  std::array<std::uint64_t, kPostingFiles> size_before{}, size_after{};
  MsgBaseInfo info_before, info_after;
};

struct JournalEntry {
  ReplyFingerprint fingerprint;
  std::uint16_t msg_number = 0;
};

class PostingJournal {
 public:
  // Opens the board's journal, creating it when missing, and reads what
  // changed since this object last read or wrote it (the first time: all
  // of it). False when it was damaged: it has been started afresh.
  bool Open(const BoardSession& board);
  void Close() { file_.Close(); }
  // Lets go of what was read: the next Open reads the journal whole.
  void Forget();
  // Reads the board's journal without the lock, creating, writing or
  // recovering nothing: for a run that only looks. A missing journal holds
  // nothing. False when it is damaged: it is then taken as holding nothing,
  // as a run that writes would start it afresh.
  bool Look(const BoardSession& board);

  const UndoRecord& Undo() const { return undo_; }
  // The message number a reply of that fingerprint got, if it was posted.
  std::optional<std::uint16_t> FindPosted(const ReplyFingerprint& fingerprint) const;

  // Writes the undo record and waits for it to reach the disk.
  void Begin(const UndoRecord& undo);
  // Adds the posting's fingerprint (if it has one), then clears the undo
  // record; each reaches the disk before the next step.
  void Complete();
  // Clears the undo record of a posting that was rolled back.
  void Drop();

 private:
  struct FingerprintHash {
    std::size_t operator()(const ReplyFingerprint& f) const {
      return static_cast<std::size_t>(f.low ^ (f.high * 0x9E3779B97F4A7C15ULL));
    }
  };

  // The undo record and entries from the journal's bytes; false when they
  // are damaged.
  bool Decode(std::span<const std::uint8_t> bytes);
  // With the file open and size bytes long: takes the head and the entries
  // added since entries_ were read, when the entries held are still the
  // file's. False when they may not be: the caller reads it whole.
  bool ReadChanges(std::uint64_t size);
  void Add(const JournalEntry& entry);
  void KeepFirst(std::size_t count);
  std::size_t EntriesBeforePosting() const;
  void WriteUndo();
  void StartAfresh();
  void Compact();

  platform::TypedFile file_;
  UndoRecord undo_;
  std::vector<JournalEntry> entries_;  // oldest first, as in the file
  // Each fingerprint's message number, the newest entry's where one is
  // held twice.
  std::unordered_map<ReplyFingerprint, std::uint16_t, FingerprintHash> posted_;
  // The head's rewrite number as this object last read or wrote it, with
  // entries_ the file's entries then; 0: none to go by, read it whole.
  std::uint64_t rewrite_ = 0;
  // The rewrite number of the last head read, intact or not (0 then).
  std::uint64_t seen_rewrite_ = 0;
};

// Under the lock: rolls an unfinished posting of the journal back, or
// completes its entry, as described above. What the journal says cannot be
// checked against the files is left alone, and the base check then tells.
// False when the journal was damaged and started afresh.
bool RecoverUnfinishedPosting(BoardSession& board);

// Under the lock: whether the base's files agree with each other as a
// posting would leave them (whole records, as many headers as index and
// MSGTOIDX entries, the last header's text inside MSGTXT.BBS, its number in
// the last index entry and not above HighMsgNumber). Empty when they do;
// else a line that says which files disagree.
std::string BaseOutOfStep(BoardSession& board);

// The name of ECHOMAIL.BBS or NETMAIL.BBS in MessageBasePath.
std::string PendingListName(const BoardSession& board, PendingKind kind);

}  // namespace board
