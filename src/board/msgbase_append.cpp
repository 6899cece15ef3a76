/*
 * Adds a message to the message base so that a posting broken off halfway can be taken back.
 * AppendMessage first opens the files and works out where each record goes, then hands the journal
 * the sizes and counters before and after, and only then writes, syncs and completes the journal.
 * ReadBaseFill and BaseHolds tell beforehand whether a batch fits. New record numbers come from
 * the file sizes, so the caller's lock must last from the first size read to the last write.
 */
#include "board/msgbase_append.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "board/board_open.h"
#include "board/record_bytes.h"
#include "platform/dos_error.h"
#include "platform/run_error.h"

namespace board {
namespace {

// One byte of each 256-byte record is not text, which leaves 255.
constexpr std::size_t kTextRoom = MsgTextRecord::kSize - 1;
constexpr std::uint32_t kMaxRecordNumber = 0xFFFF;  // TextStart and pending entries are words

void CheckRoom(const platform::TypedFile& file, std::uint32_t record) {
  if (record > kMaxRecordNumber) {
    platform::RunTimeError(platform::kDosWriteFailed, file.DosPath(), "the message base is full");
  }
}

// The text in records of 255 characters, the last one shorter; an empty text
// still takes one empty record. All of them go out in one write.
std::vector<std::uint8_t> TextRecords(std::string_view text) {
  // A text of 300 characters gives two records: the first takes 255 from position 0, the second 45
  // from position 255.
  const std::uint32_t count = TextRecordCount(text);
  std::vector<std::uint8_t> bytes(count * MsgTextRecord::kSize, 0);
  MsgTextRecord record;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = i * kTextRoom;
    const std::size_t n = at < text.size() ? std::min(kTextRoom, text.size() - at) : 0;
    // Clears what the previous round left, so a short last record does not carry the tail of the
    // one before.
    record.raw.fill(0);
    record.SetText(text.substr(std::min(at, text.size()), n));
    std::copy(record.raw.begin(), record.raw.end(), bytes.begin() + i * MsgTextRecord::kSize);
  }
  return bytes;
}

// Opens a pending list, creating it only when it is not there yet: any other
// failure must not empty an existing one.
void OpenPendingList(platform::TypedFile& file, const std::string& name) {
  int error = OpenBoardFile<PendingEntry>(file, name);
  if (error == platform::kDosFileNotFound) error = file.Create();
  if (error != platform::kDosOk) platform::RunTimeError(error, name, "cannot open the file");
}

}  // namespace

std::uint32_t TextRecordCount(std::string_view text) {
  // Rounds up: 255 characters give 509 / 255 = 1, 256 give 510 / 255 = 2. An empty text gives 254
  // / 255 = 0, which the maximum raises to 1.
  return std::max<std::uint32_t>(
      1, static_cast<std::uint32_t>((text.size() + kTextRoom - 1) / kTextRoom));
}

// Besides reading, this leaves the session's text and header files newly opened, so the sizes are
// those of the files now under these names.
BaseFill ReadBaseFill(BoardSession& b) {
  platform::TypedFile info_file;
  OpenBoardFileOrEnd<MsgBaseInfo>(info_file, b.msg_info_name);
  MsgBaseInfo info;
  info_file.Read(info.bytes());
  info_file.Close();
  ReopenOrEnd(b.msg_txt);
  ReopenOrEnd(b.msg_hdr);
  return {info.HighMsgNumber(), b.msg_hdr.SizeInRecords(), b.msg_txt.SizeInRecords()};
}

bool BaseHolds(const BaseFill& fill, const BaseNeed& need) {
  // The test before the subtraction keeps an unsigned result from wrapping to a huge number when
  // the limit is already reached. A highest number of 32,760 leaves 7.
  const std::uint32_t numbers_left =
      fill.high_msg_number >= kHighestMsgNumber ? 0 : kHighestMsgNumber - fill.high_msg_number;
  const auto left = [](std::uint32_t used) {
    return used >= kMaxBaseRecords ? 0 : kMaxBaseRecords - used;
  };
  // Need is compared with what is left, not added to what is used, so a large need cannot overflow
  // the sum.
  return need.messages <= numbers_left && need.messages <= left(fill.header_records) &&
         need.text_records <= left(fill.text_records);
}

AppendedMessage AppendMessage(BoardSession& b, MsgHeader& header, std::string_view text,
                              const NumberedHook& on_numbered, const PostingExtras& extras) {
  const int area = header.AreaNumber();

  // Every file the posting writes is opened before its first byte.
  platform::TypedFile info_file;
  OpenBoardFileOrEnd<MsgBaseInfo>(info_file, b.msg_info_name);
  MsgBaseInfo info;
  info_file.Read(info.bytes());
  // Copied before the counters move, because the undo record needs them as they were.
  const MsgBaseInfo info_before = info;
  // Checked before counting up: 32,766 still yields 32,767, while 32,767 ends the run with nothing
  // written.
  if (info.HighMsgNumber() >= kHighestMsgNumber) {
    platform::RunTimeError(platform::kDosWriteFailed, b.msg_info_name,
                           "the message numbers are used up");
  }
  info.SetHighMsgNumber(static_cast<std::uint16_t>(info.HighMsgNumber() + 1));
  info.SetActiveMsgCount(static_cast<std::uint16_t>(info.ActiveMsgCount() + 1));
  // A header with an area outside 1 to 200 has no counter of its own; it still counts in the
  // total.
  if (area >= 1 && area <= kAreaCount) {
    info.SetAreaMsgCount(area, static_cast<std::uint16_t>(info.AreaMsgCount(area) + 1));
  }

  // Other nodes may have appended to these files, or put new ones in their
  // place, since they were opened: every posting opens them afresh by name.
  ReopenOrEnd(b.msg_txt);
  ReopenOrEnd(b.msg_hdr);
  ReopenOrEnd(b.msg_idx);
  platform::TypedFile to_file;
  OpenBoardFileOrEnd<MsgToEntry>(to_file, b.msg_to_idx_name);
  platform::TypedFile pending_file;
  if (extras.pending != PendingKind::kNone)
    OpenPendingList(pending_file, PendingListName(b, extras.pending));

  // Records are numbered from 0, so the size before the append is the number of the first new
  // record.
  const std::uint32_t text_start = b.msg_txt.SizeInRecords();
  const std::uint32_t header_record = b.msg_hdr.SizeInRecords();
  CheckRoom(b.msg_txt, text_start);
  CheckRoom(b.msg_hdr, header_record);
  // Checks the last text record too: a start of 65,534 with two records ends at 65,535 and passes,
  // with three it would end at 65,536.
  CheckRoom(b.msg_txt, text_start + TextRecordCount(text) - 1);
  const std::vector<std::uint8_t> text_records = TextRecords(text);

  header.SetMsgNumber(info.HighMsgNumber());
  header.SetTextStart(static_cast<std::uint16_t>(text_start));
  header.SetTextCount(static_cast<std::uint16_t>(text_records.size() / MsgTextRecord::kSize));
  if (on_numbered) on_numbered(header);

  // The order is shared with write_at, appended_records and the undo sizes, and the kPost
  // constants index into it. Moving an entry means moving it in all of them.
  platform::TypedFile* const files[kPostingFiles] = {&b.msg_txt, &b.msg_hdr, &to_file, &b.msg_idx,
                                                     &pending_file};
  const std::uint32_t appended_records[kPostingFiles] = {
      static_cast<std::uint32_t>(text_records.size() / MsgTextRecord::kSize), 1, 1, 1, 1};
  const std::uint32_t write_at[kPostingFiles] = {
      text_start, header_record, to_file.SizeInRecords(), b.msg_idx.SizeInRecords(),
      pending_file.IsOpen() ? pending_file.SizeInRecords() : 0};
  UndoRecord undo;
  undo.pending_kind = extras.pending;
  undo.msg_number = header.MsgNumber();
  undo.fingerprint = extras.fingerprint;
  undo.info_before = info_before;
  undo.info_after = info;
  for (std::size_t i = 0; i < kPostingFiles; ++i) {
    // The pending file stays closed when the message goes on no pending list; its sizes are then
    // left as they are.
    if (!files[i]->IsOpen()) continue;
    undo.size_before[i] = files[i]->SizeInBytes();
    // For example, ten headers of 187 bytes grow from 1870 to 11 * 187 = 2057 bytes.
    undo.size_after[i] = std::max<std::uint64_t>(
        undo.size_before[i],
        static_cast<std::uint64_t>(write_at[i] + appended_records[i]) * files[i]->RecordSize());
  }
  // A caller's journal must already be open and stays open afterwards; the board's own is opened
  // here and closed at the end.
  PostingJournal& journal = extras.journal != nullptr ? *extras.journal : b.journal;
  if (extras.journal == nullptr) b.journal.Open(b);
  journal.Begin(undo);
  // A run-time error from here on (a full disk, say) takes the posting back
  // before the run ends.
  platform::SetRunTimeErrorUndo(
      [](void* board) { RecoverUnfinishedPosting(*static_cast<BoardSession*>(board)); }, &b);

  b.msg_txt.Seek(text_start);
  b.msg_txt.WriteRecords(text_records);
  b.msg_hdr.Seek(header_record);
  b.msg_hdr.Write(header.bytes());
  MsgToEntry to_entry;
  to_entry.SetToName(header.ToName());
  to_file.Seek(write_at[kPostToIndex]);
  to_file.Write(to_entry.bytes());
  MsgIndexEntry entry;
  // The index stores a signed word, which is why numbers stop at 32,767.
  entry.SetMsgNumber(static_cast<std::int16_t>(header.MsgNumber()));
  entry.SetAreaNumber(header.AreaNumber());
  b.msg_idx.Seek(write_at[kPostIndex]);
  b.msg_idx.Write(entry.bytes());
  if (pending_file.IsOpen()) {
    PendingEntry pending;
    // The mask loses nothing, as CheckRoom has already held the record to 65,535.
    pending.SetHeaderRecord(static_cast<std::uint16_t>(header_record & 0xFFFF));
    pending_file.Seek(write_at[kPostPending]);
    pending_file.Write(pending.bytes());
  }
  // The counters last: a reader that sees the new HighMsgNumber finds the
  // message whole.
  info_file.Seek(0);
  info_file.Write(info.bytes());

  // Data must be on disk before the journal is completed; otherwise a crash could leave half a
  // posting and no undo record for it. MSGINFO.BBS is not in the list and is synced separately.
  for (platform::TypedFile* file : files)
    if (file->IsOpen()) file->SyncData();
  info_file.SyncData();
  journal.Complete();
  // Cleared only after Complete, so a run-time error while completing still takes the posting
  // back.
  platform::ClearRunTimeErrorUndo();

  if (extras.journal == nullptr) b.journal.Close();
  to_file.Close();
  pending_file.Close();
  info_file.Close();
  return {header.MsgNumber(), header_record};
}

// Uses no journal: the entry is a single append, and the list file is opened and closed within the
// call.
void AppendPending(const BoardSession& board, PendingList list, std::uint32_t header_record) {
  platform::TypedFile file;
  OpenPendingList(file,
                  PendingListName(board, list == PendingList::kEchomail ? PendingKind::kEchomail
                                                                        : PendingKind::kNetmail));
  PendingEntry entry;
  entry.SetHeaderRecord(static_cast<std::uint16_t>(header_record & 0xFFFF));
  file.Append(entry.bytes());
  file.Close();
}

}  // namespace board
