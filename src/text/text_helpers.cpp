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

std::string CapitaliseName(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  bool word_start = true;
  for (char& c : out) {
    if (word_start && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
      word_start = false;
    } else if (!word_start && c == ' ') {
      word_start = true;
    }
  }
  return out;
}

namespace {

bool IsBlankOrControl(char c) {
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
  return UpperCase(TrimBlanks(name));
}

std::string RightPart(std::string_view s, std::size_t n) {
  if (n >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - n));
}

std::string Cut(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, n));
}

}  // namespace text
