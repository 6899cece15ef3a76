#include "import/reply_trailer.h"

#include <algorithm>

#include "qwk/qwk_header_block.h"

namespace importer {
namespace {

constexpr std::string_view kTearMark = "---";
constexpr std::string_view kOriginMark = " * Origin:";
constexpr std::string_view kTaglineMarks[] = {"...", "___", "\xFE"};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool IsEmptyLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// One line of the text, read from the end.
struct Line {
  std::string_view text;     // without its line end
  std::size_t break_before;  // where the line end before it begins
  bool first = false;        // no line end before it
};

// Walks the lines of a text from the last one to the first. The last line
// is what follows the last line end, possibly nothing.
class LinesFromTheEnd {
 public:
  explicit LinesFromTheEnd(std::string_view text) : text_(text), end_(text.size()) {}

  bool Next(Line& line) {
    if (done_) return false;
    std::size_t begin = end_;
    while (begin > 0 && !EndsALineEnd(begin - 1)) --begin;
    line.text = text_.substr(begin, end_ - begin);
    if (begin == 0) {
      line.break_before = 0;
      line.first = true;
      done_ = true;
      return true;
    }
    // The line end before the line: 0xE3, CR, or CR LF.
    std::size_t break_at = begin - 1;
    if (text_[break_at] == '\n') --break_at;
    line.break_before = break_at;
    line.first = false;
    end_ = break_at;
    return true;
  }

 private:
  // True when the character at `at` is the last one of a line end.
  bool EndsALineEnd(std::size_t at) const {
    const char c = text_[at];
    if (c == static_cast<char>(qwk::kQwkLineEnd) || c == '\r') return true;
    return c == '\n' && at > 0 && text_[at - 1] == '\r';
  }

  std::string_view text_;
  std::size_t end_;
  bool done_ = false;
};

}  // namespace

bool IsTearLine(std::string_view line) {
  return line == kTearMark || StartsWith(line, std::string(kTearMark) + " ");
}

bool IsTaglineLine(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  for (std::string_view mark : kTaglineMarks) {
    if (StartsWith(line, mark) && (line.size() == mark.size() || line[mark.size()] == ' '))
      return true;
  }
  return false;
}

bool IsOriginLine(std::string_view line) {
  return StartsWith(line, kOriginMark);
}

ClosingTrailer FindClosingTrailer(std::string_view qwk_text) {
  LinesFromTheEnd lines(qwk_text);
  Line line;
  bool tear_line = false;
  while (!tear_line && lines.Next(line)) {
    if (IsTearLine(line.text)) {
      tear_line = true;
    } else if (!IsEmptyLine(line.text) && !IsTaglineLine(line.text)) {
      return {};  // text after the last tear line
    }
  }
  if (!tear_line) return {};
  ClosingTrailer trailer{.found = true, .start = line.break_before};
  while (!line.first && lines.Next(line)) {
    if (!IsEmptyLine(line.text) && !IsTaglineLine(line.text)) break;
    trailer.start = line.break_before;
  }
  return trailer;
}

std::string ClosingOriginAddress(std::string_view qwk_text) {
  LinesFromTheEnd lines(qwk_text);
  Line origin;
  do {
    if (!lines.Next(origin)) return {};
  } while (IsEmptyLine(origin.text));
  Line tear;
  if (!IsOriginLine(origin.text) || !lines.Next(tear) || !IsTearLine(tear.text)) return {};
  std::string_view text = origin.text;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos || text.back() != ')') return {};
  return std::string(text.substr(open));
}

}  // namespace importer
