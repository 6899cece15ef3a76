// The line rules of a reply's QWK text: where its lines end, which lines are
// tear lines, taglines and origin lines, and what its closing trailer is.
//
// A line ends at 0xE3, the QWK line end, or at a raw CR, which the base and
// every mail program after it takes as a line end too (an LF directly after
// the CR belongs to that line end). A line of nothing but blanks (or other
// characters up to 32) is an empty line. Nothing here fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace importer {

// "---" alone, or "---" followed by a blank and anything: the tear line of
// the echomail convention, which offline readers follow with their name
// ("--- Reader/Linux v1.0").
bool IsTearLine(std::string_view line);

// A tagline as readers write it: after leading blanks, "...", "___" or the
// box character 0xFE, alone on the line or followed by a blank.
bool IsTaglineLine(std::string_view line);

// " * Origin:" at the start of the line.
bool IsOriginLine(std::string_view line);

struct ClosingTrailer {
  bool found = false;
  // Where the trailer begins: the line end before its first line, or 0 when
  // the trailer is the whole text.
  std::size_t start = 0;
};

// The closing trailer of a text: its last tear line, when what follows it is
// nothing but empty lines and taglines, together with the taglines and empty
// lines directly before it. A tear line followed by any other line is text
// (a divider), and then the text has no closing trailer.
ClosingTrailer FindClosingTrailer(std::string_view qwk_text);

// When the last lines of the text that are not empty are a tear line and,
// directly after it, an origin line ending in an address in brackets: that
// address, brackets included ("(2:280/4)"). Otherwise empty.
std::string ClosingOriginAddress(std::string_view qwk_text);

}  // namespace importer
