#include "export/messages_file.h"

#include "board/msgbase_reader.h"
#include "export/qwk_header_block.h"
#include "export/text_converter.h"
#include "platform/run_error.h"
#include "screen/windows.h"
#include "text/text_helpers.h"

namespace qwk {

std::string ProducerText(bool link_watch_mode) {
  std::string text = link_watch_mode
                         ? "RereVazo <- LinkWatch use only - Produced by DeskMail 3.0 - "
                         : "Produced by DeskMail - ";
  // The same notice as on the banner window, without its framing blanks.
  text += text::TrimBlanks(screen::kProducerNotice);
  return text;
}

void MessagesFile::BeginMessagesFile(std::string_view target_dir, bool link_watch_mode) {
  std::string path(target_dir);
  path += "MESSAGES.DAT";
  const int error = file_.Create(path);
  if (error != 0) platform::RunTimeError(error, path, "cannot create the message file");
  std::string block = ProducerText(link_watch_mode);
  block.resize(kQwkBlockSize, ' ');
  file_.Write(block);
  blocks_written_ = 0;
}

std::uint32_t MessagesFile::WriteMessage(const board::MsgHeader& header,
                                         platform::TypedFile& msg_txt) {
  board::MessageTextReader text(header, msg_txt);
  return WriteMessage(header, [&text](board::MsgTextRecord& record) {
    std::string_view piece;
    text.Next(piece);
    record.SetText(piece);
  });
}

std::uint32_t MessagesFile::WriteMessage(const board::MsgHeader& header,
                                         const NextTextRecord& next_record) {
  QwkHeaderBlock block = HeaderBlockFor(header);
  TextConverter text;
  board::MsgTextRecord record;
  for (unsigned n = 0; n < header.TextCount(); ++n) {
    next_record(record);
    if (!text.AddRecord(record.Text())) break;
  }
  text.Finish();

  SetBlockCount(block, text.MessageBlockCount());
  const std::uint32_t header_block_number = blocks_written_ + 2;
  file_.Write(block.Encode());
  for (const QwkBlock& b : text.MessageBlocks()) file_.Write(b);
  blocks_written_ += text.MessageBlockCount();
  return header_block_number;
}

void MessagesFile::EndMessagesFile() {
  file_.Close();
}

}  // namespace qwk
