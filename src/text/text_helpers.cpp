/*
 * Changes case, trims and cuts code page 437 texts byte by byte. Two separate case maps are in
 * use: UpperCase, and MatchKey through it, ask the platform's country map for codes from 128 up,
 * while CapitaliseName uses the fixed table of pairs here. A change to one does not reach the
 * other.
 */
#include "text/text_helpers.h"

#include "platform/charset.h"

namespace text {

unsigned char UpperChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c < 128) return c;
  return platform::CountryUpperCase(c);
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// The letters of code page 437 that have both cases, small and capital.
struct CasePair {
  unsigned char small, capital;
};
constexpr CasePair kAccentedPairs[] = {
    {0x87, 0x80},  // c cedilla
    {0x81, 0x9A},  // u umlaut
    {0x82, 0x90},  // e acute
    {0x84, 0x8E},  // a umlaut
    {0x86, 0x8F},  // a ring
    {0x91, 0x92},  // ae
    {0x94, 0x99},  // o umlaut
    {0xA4, 0xA5},  // n tilde
};

unsigned char SmallLetter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  for (const CasePair& p : kAccentedPairs) {
    if (c == p.capital) return p.small;
  }
  return c;
}

// The capital of a small letter; 0 for any other character.
unsigned char CapitalOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  for (const CasePair& p : kAccentedPairs) {
    if (c == p.small) return p.capital;
  }
  // No capital has code 0, so it can stand for none.
  return 0;
}

}  // namespace

std::string CapitaliseName(std::string_view s) {
  std::string out(s);
  // Making everything small first means the second pass has only small letters to recognise.
  for (char& c : out) c = static_cast<char>(SmallLetter(static_cast<unsigned char>(c)));
  bool word_start = true;
  for (char& c : out) {
    const unsigned char capital = CapitalOf(static_cast<unsigned char>(c));
    // A character without a capital leaves word_start set, so "3RD o'neil" becomes "3Rd O'neil".
    if (word_start && capital != 0) {
      c = static_cast<char>(capital);
      word_start = false;
    } else if (!word_start && c == ' ') {
      word_start = true;
    }
  }
  return out;
}

namespace {

bool IsBlankOrControl(char c) {
  // Without the cast, a signed char would make 0x81 negative and trim an accented letter as a
  // control.
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::string TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  return std::string(s);
}

std::string WithoutTrailingControls(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string MatchKey(std::string_view name) {
  // " Bob " and "BOB" both give "BOB"; blanks inside the name still count.
  return UpperCase(TrimBlanks(name));
}

std::string RightPart(std::string_view s, std::size_t n) {
  // Also keeps the subtraction below from wrapping round when n exceeds the length.
  if (n >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - n));
}

std::string Cut(std::string_view s, std::size_t n) {
  // substr stops at the end of the text, so a larger n is harmless.
  return std::string(s.substr(0, n));
}

}  // namespace text
