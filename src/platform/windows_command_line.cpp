#include "platform/windows_command_line.h"

#include <string_view>

namespace platform {
namespace {

bool NeedsQuotes(std::string_view word) {
  return word.empty() || word.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// A word in quotes: backslashes count only before a quote, where each one
// is doubled and the quote escaped; before the closing quote they are
// doubled too.
void AppendQuoted(std::string_view word, std::string& out) {
  if (!NeedsQuotes(word)) {
    out += word;
    return;
  }
  out += '"';
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      line += ' ';
      AppendQuoted(words[i], line);
    } else if (words[i].find_first_of(" \t") != std::string::npos || words[i].empty()) {
      line += '"' + words[i] + '"';
    } else {
      line += words[i];
    }
  }
  return line;
}

}  // namespace platform
