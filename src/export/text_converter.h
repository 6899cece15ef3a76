// Turns the text of a board message into QWK text blocks: control lines
// (kludges starting with 0x01) left out, line feeds dropped, carriage returns
// (0x0D and the soft 0x8D) made into the QWK line end 0xE3, lines longer than
// 78 characters broken at the last pending blank, and the result cut into
// blocks of exactly 128 bytes.
//
// One converter serves one message at a time: feed it the strings of the
// message's text records in order with AddRecord, then call Finish; Reset
// makes it ready for the next message. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qwk/qwk_header_block.h"

namespace exporter {

class TextConverter {
 public:
  // A message is at most 255 blocks, its header block included.
  static constexpr std::size_t kMaxTextBlocks = 254;
  static constexpr int kMaxLineLength = 78;

  // Converts the characters of one text record. Returns false once the text
  // has ended (a control line inside a record with no carriage return after
  // it, or the block limit reached); later records must not be given then.
  bool AddRecord(std::string_view record);
  // Adds line and a line end as they are, before any record: no character
  // of it is replaced and no break falls inside it, neither now nor when a
  // later line is broken. Returns false, as AddRecord does, once the text
  // has ended.
  bool AddWholeLine(std::string_view line);
  // The pending characters, ended by 0xE3 unless they already end in one and
  // blank-filled, become the last block; nothing is added when none pend.
  void Finish();
  // Back to the start of a message, keeping the memory already taken.
  void Reset();

  // The finished text blocks, one after the other (128 bytes each).
  std::string_view BlockBytes() const { return std::string_view(text_).substr(0, Cut()); }
  std::size_t TextBlockCount() const { return blocks_; }
  // The blocks of the message, its header block included.
  unsigned MessageBlockCount() const { return static_cast<unsigned>(blocks_) + 1; }
  std::string_view PendingText() const { return std::string_view(text_).substr(Cut()); }
  int LineLength() const { return line_length_; }
  bool Ended() const { return ended_; }

 private:
  std::size_t Cut() const { return blocks_ * qwk::kQwkBlockSize; }
  void Append(char c) { text_.push_back(c); }
  // A run of ordinary characters record[i, end).
  void AddOrdinary(std::string_view record, std::size_t i, std::size_t end);
  // The checks after every character: a line past 78 characters is broken,
  // a full block cut off. Mostly there is nothing to do.
  void AfterCharacter() {
    if (line_length_ > kMaxLineLength || text_.size() - Cut() >= qwk::kQwkBlockSize) BreakOrCut();
  }
  void BreakOrCut();
  void CutBlock();

  // The finished blocks, then the pending text: a block is cut off by
  // moving the boundary, so no character is copied twice.
  std::string text_;
  std::size_t blocks_ = 0;
  int line_length_ = 0;
  bool ended_ = false;
  std::size_t unbreakable_end_ = 0;  // no line break falls before this offset of text_
};

}  // namespace exporter
