#include "export/text_converter.h"

#include <algorithm>
#include <array>

namespace exporter {
namespace {

constexpr char kControlMark = '\x01';
constexpr char kCarriageReturn = '\x0D';
constexpr char kSoftReturn = static_cast<char>(0x8D);
constexpr char kLineFeed = '\x0A';
constexpr char kLineEnd = static_cast<char>(qwk::kQwkLineEnd);

// Where the next byte that the character rules treat otherwise than as text
// lies in a record. Most of a text is ordinary characters between carriage
// returns, and the other three kinds are rare: each kind's next position is
// found with the library's fast byte search and kept until it is passed, so
// a record is searched about once for each kind.
class SpecialBytes {
 public:
  explicit SpecialBytes(std::string_view record) : record_(record) {
    for (std::size_t k = 0; k < kKinds.size(); ++k) next_[k] = Find(k, 0);
  }

  // The first of them at or after i; the record's size when none is.
  std::size_t From(std::size_t i) {
    std::size_t first = record_.size();
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
      if (next_[k] < i) next_[k] = Find(k, i);
      first = std::min(first, next_[k]);
    }
    return first;
  }

 private:
  static constexpr std::array<char, 4> kKinds{kCarriageReturn, kControlMark, kLineFeed,
                                              kSoftReturn};

  std::size_t Find(std::size_t kind, std::size_t from) const {
    return std::min(record_.find(kKinds[kind], from), record_.size());
  }

  std::string_view record_;
  std::array<std::size_t, kKinds.size()> next_{};
};

}  // namespace

bool TextConverter::AddRecord(std::string_view record) {
  if (ended_) return false;
  SpecialBytes specials(record);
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
      AfterCharacter();
    } else if (c == kLineFeed) {
      ++i;
      AfterCharacter();
    } else if (c == kCarriageReturn || c == kSoftReturn) {
      Append(kLineEnd);
      line_length_ = 0;
      ++i;
      AfterCharacter();
    } else {
      const std::size_t end = specials.From(i + 1);
      AddOrdinary(record, i, end);
      i = end;
    }
    if (ended_) return false;
  }
  return true;
}

bool TextConverter::AddWholeLine(std::string_view line) {
  for (const char c : line) {
    if (ended_) return false;
    Append(c);
    if (text_.size() - Cut() >= qwk::kQwkBlockSize) CutBlock();
  }
  if (ended_) return false;
  Append(kLineEnd);
  line_length_ = 0;
  unbreakable_end_ = text_.size();
  if (text_.size() - Cut() >= qwk::kQwkBlockSize) CutBlock();
  return !ended_;
}

void TextConverter::AddOrdinary(std::string_view record, std::size_t i, std::size_t end) {
  // The characters of the run go in as pieces that end where the next line
  // break or block cut can fall: after any character short of that end, the
  // checks that follow each character would find nothing to do, so they run
  // once per piece. On a line already past 78 characters (no blank to break
  // at) each character may find a blank to break at, so pieces are single.
  while (i < end) {
    std::size_t piece = end - i;
    if (line_length_ <= kMaxLineLength) {
      piece = std::min(piece, static_cast<std::size_t>(kMaxLineLength + 1 - line_length_));
    } else {
      piece = 1;
    }
    piece = std::min(piece, Cut() + qwk::kQwkBlockSize - text_.size());
    text_.append(record.data() + i, piece);
    line_length_ += static_cast<int>(piece);
    i += piece;
    AfterCharacter();
    if (ended_) return;
  }
}

void TextConverter::BreakOrCut() {
  if (line_length_ > kMaxLineLength) {
    // The break goes at the last blank still pending, even one on an earlier
    // pending line. With no blank pending there is no break point: the line is
    // left whole and runs on past 78 characters, so no character is lost or
    // added, PendingText still ends with the current line and LineLength
    // still counts the characters since the last line end.
    const std::size_t blank = PendingText().rfind(' ');
    if (blank != std::string_view::npos && Cut() + blank >= unbreakable_end_) {
      text_[Cut() + blank] = kLineEnd;
      line_length_ = static_cast<int>(text_.size() - Cut() - blank - 1);
    }
  }
  if (text_.size() - Cut() >= qwk::kQwkBlockSize) CutBlock();
}

void TextConverter::CutBlock() {
  ++blocks_;
  if (blocks_ == kMaxTextBlocks) {
    // A longer text could not be counted in the header block: it is cut
    // here, after the last block that fits, and what pends is dropped.
    text_.resize(Cut());
    ended_ = true;
  }
}

void TextConverter::Reset() {
  text_.clear();
  blocks_ = 0;
  line_length_ = 0;
  ended_ = false;
  unbreakable_end_ = 0;
}

void TextConverter::Finish() {
  if (PendingText().empty()) return;
  if (text_.back() != kLineEnd) text_.push_back(kLineEnd);
  text_.resize(Cut() + qwk::kQwkBlockSize, ' ');
  CutBlock();
}

}  // namespace exporter
