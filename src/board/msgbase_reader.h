// Reading the message base: the scan of MSGIDX.BBS, the header of an entry,
// the text of a header, and the rewrite of a header in place. They work on
// the files they are given, as a board session holds them open.
//
// Every read goes through the file's read-ahead, so a scan of a full base
// costs a few system calls and flat memory. A record that is not there (a
// truncated MSGHDR.BBS, a TextCount past the end of MSGTXT.BBS) ends the run
// as run-time error 100.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/msgbase_records.h"
#include "platform/typed_file.h"

namespace board {

// MSGIDX.BBS from record 0 to its end, in order.
class IndexScan {
 public:
  explicit IndexScan(platform::TypedFile& index);
  // The next entry; false at the end of the file.
  bool Next(MsgIndexEntry& entry);
  // The record number of the entry just read, which is also that of its
  // header in MSGHDR.BBS: the index position minus 1.
  std::uint32_t HeaderRecord() const { return index_.Position() - 1; }

 private:
  platform::TypedFile& index_;
};

void ReadHeader(std::uint32_t record, MsgHeader& header, platform::TypedFile& headers);

// The header of the message of that number in that area: the first index
// entry that names both, and the header at its record. False when there is
// none, or its header record is not in the file.
bool FindMessageHeader(platform::TypedFile& index, platform::TypedFile& headers, std::uint8_t area,
                       std::int16_t number, MsgHeader& header);
// Writes the header at the same record; it keeps every byte it holds.
void RewriteHeader(std::uint32_t record, const MsgHeader& header, platform::TypedFile& headers);

// The text records of a message, TextStart to TextStart + TextCount - 1, one
// at a time. They are read in pieces of many records, so a long text takes
// few system calls.
class MessageTextReader {
 public:
  MessageTextReader(const MsgHeader& header, platform::TypedFile& texts);
  // The characters of the next record (its short string); false after the
  // last. The text stays valid until the next call.
  bool Next(std::string_view& record_text);

 private:
  platform::TypedFile& texts_;
  std::uint32_t next_;  // the first record not yet read from the file
  std::uint32_t left_;  // records not yet read from the file
  std::vector<std::uint8_t> piece_;
  std::size_t piece_records_ = 0;
  std::size_t piece_at_ = 0;
};

// The whole text: the records' strings joined in order.
std::string ReadMessageText(const MsgHeader& header, platform::TypedFile& texts);

}  // namespace board
