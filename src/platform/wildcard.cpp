#include "platform/files.h"

#include "platform/charset.h"

namespace platform {
namespace {

std::uint8_t Fold(char c) { return CountryUpperCase(static_cast<std::uint8_t>(c)); }

bool Match(std::string_view p, std::string_view n) {
  while (!p.empty()) {
    if (p.front() == '*') {
      p.remove_prefix(1);
      for (std::size_t i = 0; i <= n.size(); ++i) {
        if (Match(p, n.substr(i))) return true;
      }
      return false;
    }
    if (n.empty()) return false;
    if (p.front() != '?' && Fold(p.front()) != Fold(n.front())) return false;
    p.remove_prefix(1);
    n.remove_prefix(1);
  }
  return n.empty();
}

}  // namespace

// DOS wildcards, case-blind: * for any run of characters, ? for one; "*.*"
// matches every name, also one without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  return Match(pattern, name);
}

}  // namespace platform
