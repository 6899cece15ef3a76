// Turns the text of a board message into QWK text blocks: control lines
// (kludges starting with 0x01) left out, line feeds dropped, carriage returns
// (0x0D and the soft 0x8D) made into the QWK line end 0xE3, lines longer than
// 78 characters broken at the last pending blank, and the result cut into
// blocks of exactly 128 bytes.
//
// One converter serves one message: feed it the strings of the message's
// text records in order with AddRecord, then call Finish. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/qwk_header_block.h"

namespace qwk {

class TextConverter {
 public:
  // A message is at most 255 blocks, its header block included.
  static constexpr std::size_t kMaxTextBlocks = 254;
  static constexpr int kMaxLineLength = 78;

  // Converts the characters of one text record. Returns false once the text
  // has ended (a control line inside a record with no carriage return after
  // it, or the block limit reached); later records must not be given then.
  bool AddRecord(std::string_view record);
  // The pending characters, ended by 0xE3 unless they already end in one and
  // blank-filled, become the last block; nothing is added when none pend.
  void Finish();

  const std::vector<QwkBlock>& MessageBlocks() const { return blocks_; }
  // The blocks of the message, its header block included.
  unsigned MessageBlockCount() const { return static_cast<unsigned>(blocks_.size()) + 1; }
  std::string_view PendingText() const { return pending_; }
  int LineLength() const { return line_length_; }
  bool Ended() const { return ended_; }

 private:
  void Append(char c);
  void AfterCharacter();
  void CutBlock();

  std::string pending_;
  int line_length_ = 0;
  std::vector<QwkBlock> blocks_;
  bool ended_ = false;
};

}  // namespace qwk
