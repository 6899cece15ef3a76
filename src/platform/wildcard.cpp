// DOS wildcard matching of a file name against a pattern. Names are code page
// 437 bytes, folded through the country upper-case map as DOS folds names.
#include "platform/charset.h"
#include "platform/files.h"

namespace platform {
namespace {

std::uint8_t Fold(char c) {
  return CountryUpperCase(static_cast<std::uint8_t>(c));
}

// '*' matches any run of characters (dots included), '?' exactly one. The
// last '*' seen is the only point to go back to: a later '*' can always
// absorb what an earlier one would have taken.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;  // pattern position after the last '*'
  std::size_t star_name = 0;                  // name position that '*' was tried at
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (GlobMatch(pattern, name)) return true;
  // As on DOS, an extension of "*" also stands for no extension at all, so
  // "*.*" matches README and "PACKET.*" matches PACKET.
  constexpr std::string_view kAnyExtension = ".*";
  if (pattern.size() >= kAnyExtension.size() &&
      pattern.substr(pattern.size() - 2) == kAnyExtension &&
      name.find('.') == std::string_view::npos) {
    return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace platform
