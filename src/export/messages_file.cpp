/*
 * Turns messages into the 128-byte blocks of MESSAGES.DAT. Each WriteMessage has BeginMessage
 * build the header block, feeds the text records to the converter and lets EndMessage write header
 * and text together, because the header holds a block count that is known once the text is
 * converted. blocks_written_ carries the position from one message to the next, and the returned
 * block numbers depend on it.
 */
#include "export/messages_file.h"

#include "board/msgbase_reader.h"
#include "export/text_converter.h"
#include "platform/run_error.h"
#include "qwk/qwk_header_block.h"
#include "screen/windows.h"
#include "text/text_helpers.h"

namespace exporter {
namespace {

constexpr std::size_t kHeaderFieldWidth = 25;

// One field's line at the start of an extended packet's message text.
std::string LongHeaderLine(std::string_view label, std::string_view value) {
  std::string line(label);
  for (const char c : value) {
    const auto code = static_cast<unsigned char>(c);
    // The unsigned code matters: where char is signed, characters from 0x80 up would compare below
    // 0x20 and turn into blanks.
    line += code < 0x20 || code == qwk::kQwkLineEnd ? ' ' : c;
  }
  return line;
}

}  // namespace

std::string ProducerText(bool link_watch_mode) {
  std::string text = link_watch_mode
                         ? "RereVazo <- LinkWatch use only - Produced by DeskMail 3.0 - "
                         : "Produced by DeskMail - ";
  // The same notice as on the banner window, without its framing blanks.
  text += text::TrimBlanks(screen::kProducerNotice);
  return text;
}

void MessagesFile::BeginMessagesFile(std::string_view target_dir, bool link_watch_mode,
                                     bool long_header_lines) {
  long_header_lines_ = long_header_lines;
  unwritten_ = false;
  std::string path(target_dir);
  path += "MESSAGES.DAT";
  const int error = file_.Create(path);
  if (error != 0) platform::RunTimeError(error, path, "cannot create the message file");
  std::string block = ProducerText(link_watch_mode);
  block.resize(qwk::kQwkBlockSize, ' ');
  file_.Write(block);
  blocks_written_ = 0;
}

void MessagesFile::BeginUnwritten(bool long_header_lines) {
  long_header_lines_ = long_header_lines;
  unwritten_ = true;
  blocks_written_ = 0;
}

std::uint32_t MessagesFile::WriteMessage(const board::MsgHeader& header,
                                         platform::TypedFile& msg_txt) {
  // The text goes from the reader's buffer straight into the converter.
  board::MessageTextReader reader(header, msg_txt);
  BeginMessage(header);
  std::string_view characters;
  // The count is tested first, so the reader is not asked for a record past TextCount.
  for (unsigned n = 0; n < header.TextCount() && reader.Next(characters); ++n) {
    if (!text_.AddRecord(characters)) break;
  }
  return EndMessage();
}

std::uint32_t MessagesFile::WriteMessage(const board::MsgHeader& header,
                                         const NextTextRecord& next_record) {
  BeginMessage(header);
  board::MsgTextRecord record;
  for (unsigned n = 0; n < header.TextCount(); ++n) {
    // The view built below points into record, which the next call refills, so the converter must
    // be done with it before the loop goes on.
    next_record(record);
    // The record's short string as it lies in the record: a length byte of
    // at most 255, then the characters.
    const std::string_view characters(reinterpret_cast<const char*>(record.raw.data() + 1),
                                      record.raw[0]);
    if (!text_.AddRecord(characters)) break;
  }
  return EndMessage();
}

void MessagesFile::BeginMessage(const board::MsgHeader& header) {
  last_header_ = qwk::HeaderBlockBytes(header);
  text_.Reset();
  if (!long_header_lines_) return;
  const struct {
    std::string_view label;
    std::string value;
  } fields[] = {
      {"Subject: ", header.Subject()}, {"To: ", header.ToName()}, {"From: ", header.FromName()}};
  for (const auto& field : fields) {
    if (field.value.size() > kHeaderFieldWidth)
      text_.AddWholeLine(LongHeaderLine(field.label, field.value));
  }
}

std::uint32_t MessagesFile::EndMessage() {
  // Finish comes before the count is taken, so that the count covers the whole text. It includes
  // the header block: a message without text gets 1.
  text_.Finish();
  qwk::PutBlockCount(last_header_, text_.MessageBlockCount());
  // The 2 is one for the producer block and one for counting from 1: after 3 blocks the next
  // header is block 5. It must be worked out before blocks_written_ moves on.
  const std::uint32_t header_block_number = blocks_written_ + 2;
  if (!unwritten_) {
    file_.Write(last_header_);
    file_.Write(text_.BlockBytes());
  }
  blocks_written_ += text_.MessageBlockCount();
  return header_block_number;
}

void MessagesFile::EndMessagesFile() {
  file_.Close();
}

}  // namespace exporter
