// The lines an extended-packet (QWKE) reader puts at the start of a reply's
// text for a subject or addressee longer than the 25 characters of the
// header block: "Subject: " or "To: " and the whole value, ended by the QWK
// line end, with an empty line after them. Such a line is taken only when
// its value continues the header block's own field, so an ordinary reply
// that happens to begin with those words keeps them as text. A "From: "
// line is never taken: the sender is the uploader or the header block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qwk/qwk_header_block.h"

namespace importer {

struct LongHeaderLines {
  std::string subject;     // the whole value; empty when no line was taken
  std::string to;          // the same for the addressee
  std::size_t length = 0;  // characters of the text the taken lines take
};

// The lines taken from the start of qwk_text, one after the other, each kind
// at most once; the first line that is not taken ends them. A line is taken
// when its label matches in any case and its value begins with the header
// block's field as the block holds it (trailing blanks trimmed, not empty)
// and is longer than 25 characters. One empty line right after the last
// line taken is taken with them.
LongHeaderLines TakeLongHeaderLines(std::string_view qwk_text, const qwk::QwkHeaderBlock& block);

}  // namespace importer
