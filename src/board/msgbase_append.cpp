#include "board/msgbase_append.h"

#include <algorithm>
#include <array>
#include <string>

#include "board/board_open.h"
#include "board/record_bytes.h"
#include "platform/dos_error.h"
#include "platform/run_error.h"

namespace board {
namespace {

constexpr std::size_t kTextRoom = MsgTextRecord::kSize - 1;
constexpr std::uint32_t kMaxRecordNumber = 0xFFFF;  // TextStart and pending entries are words

void CheckRoom(const platform::TypedFile& file, std::uint32_t record) {
  if (record > kMaxRecordNumber) {
    platform::RunTimeError(platform::kDosWriteFailed, file.DosPath(), "the message base is full");
  }
}

// The text in records of 255 characters, the last one shorter; an empty text
// still takes one empty record.
std::uint16_t WriteText(platform::TypedFile& texts, std::string_view text) {
  MsgTextRecord record;
  std::uint16_t count = 0;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kTextRoom, text.size() - at);
    record.raw.fill(0);
    record.SetText(text.substr(at, n));
    texts.Write(record.bytes());
    at += n;
    ++count;
  } while (at < text.size());
  return count;
}

}  // namespace

std::uint32_t TextRecordCount(std::string_view text) {
  return std::max<std::uint32_t>(
      1, static_cast<std::uint32_t>((text.size() + kTextRoom - 1) / kTextRoom));
}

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
  const std::uint32_t numbers_left =
      fill.high_msg_number >= kHighestMsgNumber ? 0 : kHighestMsgNumber - fill.high_msg_number;
  const auto left = [](std::uint32_t used) {
    return used >= kMaxBaseRecords ? 0 : kMaxBaseRecords - used;
  };
  return need.messages <= numbers_left && need.messages <= left(fill.header_records) &&
         need.text_records <= left(fill.text_records);
}

AppendedMessage AppendMessage(BoardSession& b, MsgHeader& header, std::string_view text,
                              const NumberedHook& on_numbered) {
  const int area = header.AreaNumber();

  platform::TypedFile info_file;
  OpenBoardFileOrEnd<MsgBaseInfo>(info_file, b.msg_info_name);
  MsgBaseInfo info;
  info_file.Read(info.bytes());
  if (info.HighMsgNumber() >= kHighestMsgNumber) {
    platform::RunTimeError(platform::kDosWriteFailed, b.msg_info_name,
                           "the message numbers are used up");
  }
  info.SetHighMsgNumber(static_cast<std::uint16_t>(info.HighMsgNumber() + 1));
  info.SetActiveMsgCount(static_cast<std::uint16_t>(info.ActiveMsgCount() + 1));
  if (area >= 1 && area <= kAreaCount) {
    info.SetAreaMsgCount(area, static_cast<std::uint16_t>(info.AreaMsgCount(area) + 1));
  }

  // Other nodes may have appended to these files, or put new ones in their
  // place, since they were opened: every posting opens them afresh by name.
  ReopenOrEnd(b.msg_txt);
  ReopenOrEnd(b.msg_hdr);
  ReopenOrEnd(b.msg_idx);
  const std::uint32_t text_start = b.msg_txt.SizeInRecords();
  const std::uint32_t header_record = b.msg_hdr.SizeInRecords();
  CheckRoom(b.msg_txt, text_start);
  CheckRoom(b.msg_hdr, header_record);
  CheckRoom(b.msg_txt, text_start + TextRecordCount(text) - 1);

  header.SetMsgNumber(info.HighMsgNumber());
  header.SetTextStart(static_cast<std::uint16_t>(text_start));
  if (on_numbered) on_numbered(header);

  b.msg_txt.Seek(text_start);
  header.SetTextCount(WriteText(b.msg_txt, text));
  b.msg_hdr.Seek(header_record);
  b.msg_hdr.Write(header.bytes());
  info_file.Seek(0);
  info_file.Write(info.bytes());

  MsgToEntry to_entry;
  to_entry.SetToName(header.ToName());
  platform::TypedFile to_file;
  OpenBoardFileOrEnd<MsgToEntry>(to_file, b.msg_to_idx_name);
  to_file.Append(to_entry.bytes());

  MsgIndexEntry entry;
  entry.SetMsgNumber(static_cast<std::int16_t>(header.MsgNumber()));
  entry.SetAreaNumber(header.AreaNumber());
  b.msg_idx.Append(entry.bytes());

  to_file.Close();
  info_file.Close();
  return {header.MsgNumber(), header_record};
}

void AppendPending(const BoardSession& board, PendingList list, std::uint32_t header_record) {
  const std::string name =
      board.message_base_path + (list == PendingList::kEchomail ? "ECHOMAIL.BBS" : "NETMAIL.BBS");
  platform::TypedFile file;
  int error = OpenBoardFile<PendingEntry>(file, name);
  // Only a list that is not there yet is created: any other failure must not
  // empty an existing one.
  if (error == platform::kDosFileNotFound) error = file.Create();
  if (error != platform::kDosOk) platform::RunTimeError(error, name, "cannot open the file");
  PendingEntry entry;
  entry.SetHeaderRecord(static_cast<std::uint16_t>(header_record & 0xFFFF));
  file.Append(entry.bytes());
  file.Close();
}

}  // namespace board
