// The four text operations that decide how names are matched and shown. All
// work on code page 437 texts and return a new text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Every letter upper-cased: a to z directly, codes 128 to 255 through the
// code page's case map; the length does not change.
std::string UpperCase(std::string_view s);

// Each word's first letter made a capital, every other letter made small:
// A to Z and the accented letters that code page 437 has in both cases (the
// umlauts, c cedilla, e acute, a ring, ae, n tilde). Characters without a
// case, the small accented letters without a capital among them, leave the
// word start where it is. Only a blank starts a new word.
std::string CapitaliseName(std::string_view s);

// Without the leading and trailing characters of codes 0 to 32.
std::string TrimBlanks(std::string_view s);
// Without the trailing ones only.
std::string WithoutTrailingControls(std::string_view s);

// The form in which two names are the same person: TrimBlanks, then
// UpperCase.
std::string MatchKey(std::string_view name);

// The last n characters, or the whole text when it is shorter.
std::string RightPart(std::string_view s, std::size_t n);

// One character through the case map.
unsigned char UpperChar(unsigned char c);

// Cut to at most n characters, the silent cut of every text with a stated
// maximum length.
std::string Cut(std::string_view s, std::size_t n);

}  // namespace text
