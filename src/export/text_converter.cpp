#include "export/text_converter.h"

#include <algorithm>

namespace qwk {
namespace {

constexpr char kControlMark = '\x01';
constexpr char kCarriageReturn = '\x0D';
constexpr char kSoftReturn = static_cast<char>(0x8D);
constexpr char kLineFeed = '\x0A';
constexpr char kLineEnd = static_cast<char>(kQwkLineEnd);

}  // namespace

bool TextConverter::AddRecord(std::string_view record) {
  if (ended_) return false;
  std::size_t i = 0;
  while (i < record.size()) {
    const char c = record[i];
    if (c == kControlMark) {
      // A control line is left out up to and including its carriage return.
      const std::size_t cr = record.find(kCarriageReturn, i);
      if (cr != std::string_view::npos) {
        i = cr + 1;
      } else if (i == 0) {
        ++i;  // a record starting with 0x01 but holding no CR loses the 0x01 only
      } else {
        ended_ = true;  // a control line that runs on: the visible text is over
        return false;
      }
    } else if (c == kLineFeed) {
      ++i;
    } else if (c == kCarriageReturn || c == kSoftReturn) {
      Append(kLineEnd);
      line_length_ = 0;
      ++i;
    } else {
      Append(c);
      ++line_length_;
      ++i;
    }
    AfterCharacter();
    if (ended_) return false;
  }
  return true;
}

void TextConverter::Append(char c) {
  pending_.push_back(c);
}

void TextConverter::AfterCharacter() {
  if (line_length_ > kMaxLineLength) {
    // The break goes at the last blank still pending, even one on an earlier
    // pending line. With no blank pending there is no break point: the line is
    // left whole and runs on past 78 characters, so no character is lost or
    // added, PendingText still ends with the current line and LineLength
    // still counts the characters since the last line end.
    const std::size_t blank = pending_.rfind(' ');
    if (blank != std::string::npos) {
      pending_[blank] = kLineEnd;
      line_length_ = static_cast<int>(pending_.size() - blank - 1);
    }
  }
  if (pending_.size() >= kQwkBlockSize) CutBlock();
}

void TextConverter::CutBlock() {
  QwkBlock block;
  std::copy_n(pending_.begin(), kQwkBlockSize, block.begin());
  blocks_.push_back(block);
  pending_.erase(0, kQwkBlockSize);
  if (blocks_.size() == kMaxTextBlocks) {
    // A longer text could not be counted in the header block: it is cut
    // here, after the last block that fits, and what pends is dropped.
    pending_.clear();
    ended_ = true;
  }
}

void TextConverter::Finish() {
  if (pending_.empty()) return;
  if (pending_.back() != kLineEnd) pending_.push_back(kLineEnd);
  pending_.resize(kQwkBlockSize, ' ');
  CutBlock();
}

}  // namespace qwk
