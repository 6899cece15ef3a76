// MESSAGES.DAT, the message file of a QWK packet: the producer block, then
// for each message its 128-byte header block and its text blocks. One writer
// serves one export run; the file is written sequentially through a buffer.
//
// Calls come in the order BeginMessagesFile (or BeginUnwritten), any number
// of WriteMessage, EndMessagesFile. Any failure to create, write or close the file, or to
// read the message text from MSGTXT.BBS, ends the run as a run-time error;
// what was written so far stays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "board/msgbase_records.h"
#include "export/text_converter.h"
#include "platform/output_file.h"
#include "platform/typed_file.h"
#include "qwk/qwk_header_block.h"

namespace exporter {

// The producer block's text in each mode, before blank-filling to 128.
std::string ProducerText(bool link_watch_mode);

class MessagesFile {
 public:
  // Fills record with the next text record of the message being written.
  using NextTextRecord = std::function<void(board::MsgTextRecord& record)>;

  // Creates (or empties) target_dir + "MESSAGES.DAT" and writes the producer
  // block; BlocksWritten starts at 0. With long_header_lines (an extended
  // packet) a message whose subject, addressee or sender is longer than its
  // 25 characters in the header block begins its text with a line for each
  // such field, "Subject: ", "To: " or "From: " and the whole value as the
  // base stores it (a control character or 0xE3 in it, which would end or
  // break the line, as a blank); the header block keeps the cut values.
  void BeginMessagesFile(std::string_view target_dir, bool link_watch_mode,
                         bool long_header_lines = false);
  // For a check-only run: the messages are read and built as for the file,
  // with the same block numbers, and dropped; no file is made or written.
  void BeginUnwritten(bool long_header_lines);

  // Writes one message whose text is read from msg_txt (TextCount records
  // from record TextStart). Returns the 1-based block number of its header
  // block, BlocksWritten before the call + 2.
  std::uint32_t WriteMessage(const board::MsgHeader& header, platform::TypedFile& msg_txt);
  // The same with the text records given one after the other by next_record,
  // which is asked at most TextCount times (fewer when the text ends early).
  std::uint32_t WriteMessage(const board::MsgHeader& header, const NextTextRecord& next_record);

  void EndMessagesFile();

  // Header and text blocks of all messages so far; the producer block is not
  // counted.
  std::uint32_t BlocksWritten() const { return blocks_written_; }

  // QwkTo of the message written last, as written.
  std::string_view LastQwkTo() const { return qwk::QwkToOf(last_header_); }

 private:
  // Every message: the header block built, the converter made ready; then,
  // once its text records went in, the blocks written out.
  void BeginMessage(const board::MsgHeader& header);
  std::uint32_t EndMessage();

  platform::OutputFile file_;
  bool unwritten_ = false;  // BeginUnwritten: file_ stays closed
  std::uint32_t blocks_written_ = 0;
  bool long_header_lines_ = false;
  qwk::QwkBlock last_header_{};
  TextConverter text_;  // kept from message to message for its memory
};

}  // namespace exporter
