/*
 * Reads a message base by record number. IndexScan walks the index, where an entry's position is
 * also the record of its header, and the header's TextStart and TextCount then lead
 * MessageTextReader through the text file. The functions move the position of the files they are
 * lent, so nothing else may seek in the index while a scan is running.
 */
#include "board/msgbase_reader.h"

#include <algorithm>

namespace board {
namespace {

// 256 text records: one read-ahead buffer's worth, read straight into the
// piece.
constexpr std::size_t kPieceRecords = platform::TypedFile::kReadAheadBytes / MsgTextRecord::kSize;

}  // namespace

IndexScan::IndexScan(platform::TypedFile& index) : index_(index) {
  // Next only reads on from the current position, so a scan has to start by rewinding.
  index_.Seek(0);
}

bool IndexScan::Next(MsgIndexEntry& entry) {
  if (index_.Eof()) return false;
  index_.Read(entry.bytes());
  return true;
}

void ReadHeader(std::uint32_t record, MsgHeader& header, platform::TypedFile& headers) {
  headers.Seek(record);
  headers.Read(header.bytes());
}

bool FindMessageHeader(platform::TypedFile& index, platform::TypedFile& headers, std::uint8_t area,
                       std::int16_t number, MsgHeader& header) {
  IndexScan scan(index);
  MsgIndexEntry entry;
  while (scan.Next(entry)) {
    if (entry.MsgNumber() != number || entry.AreaNumber() != area) continue;
    const std::uint32_t record = scan.HeaderRecord();
    // An entry without its header gives false here; ReadHeader would end the run with error 100.
    if (record >= headers.SizeInRecords()) return false;
    ReadHeader(record, header, headers);
    return true;
  }
  return false;
}

void RewriteHeader(std::uint32_t record, const MsgHeader& header, platform::TypedFile& headers) {
  headers.Seek(record);
  headers.Write(header.bytes());
}

MessageTextReader::MessageTextReader(const MsgHeader& header, platform::TypedFile& texts)
    : texts_(texts), next_(header.TextStart()), left_(header.TextCount()) {}

bool MessageTextReader::Next(std::string_view& record_text) {
  // Also true on the first call, when both are 0. A TextCount of 600 is read as 256, 256 and 88
  // records; a count of 0 reads nothing.
  if (piece_at_ == piece_records_) {
    if (left_ == 0) return false;
    piece_records_ = std::min<std::size_t>(left_, kPieceRecords);
    piece_.resize(piece_records_ * MsgTextRecord::kSize);
    // Seeking for each piece lets the caller use the file in between.
    texts_.Seek(next_);
    texts_.ReadRecords(piece_);
    next_ += static_cast<std::uint32_t>(piece_records_);
    left_ -= static_cast<std::uint32_t>(piece_records_);
    piece_at_ = 0;
  }
  const std::uint8_t* record = piece_.data() + piece_at_ * MsgTextRecord::kSize;
  record_text = std::string_view(reinterpret_cast<const char*>(record + 1), record[0]);
  ++piece_at_;
  return true;
}

std::string ReadMessageText(const MsgHeader& header, platform::TypedFile& texts) {
  std::string text;
  MessageTextReader reader(header, texts);
  std::string_view record;
  while (reader.Next(record)) text += record;
  return text;
}

}  // namespace board
