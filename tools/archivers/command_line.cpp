#include "command_line.h"

#include <cstdio>

#include "host_calls.h"
#include "platform/charset.h"
#include "platform/dos_path.h"

namespace archivers {
namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the digits of word from i on into value and moves i past them;
// false when there is none or the number does not fit.
bool ReadNumber(std::string_view word, std::size_t& i, std::uint64_t& value) {
  value = 0;
  const std::size_t start = i;
  for (; i < word.size() && IsDigit(word[i]); ++i) {
    const auto digit = static_cast<std::uint64_t>(word[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return i > start;
}

const OptionRule* FindRule(std::span<const OptionRule> rules, char letter) {
  for (const OptionRule& rule : rules) {
    if (rule.letter == letter) return &rule;
  }
  return nullptr;
}

// Reads the letters of one option word into line.options; sets line.error on
// the first letter or value that is not known.
void ParseOptionWord(std::string_view word, std::span<const OptionRule> rules, CommandLine& line) {
  for (std::size_t i = 1; i < word.size(); ++i) {
    const char letter = Lower(word[i]);
    const OptionRule* rule = FindRule(rules, letter);
    if (rule == nullptr) {
      line.error = "Unknown option -" + std::string(1, word[i]);
      return;
    }
    char value = '\0';
    if (rule->number) {
      std::size_t digits = i + 1;
      if (!ReadNumber(word, digits, line.numbers[letter])) {
        line.error = "Option -" + std::string(1, word[i]) + " needs a number";
        return;
      }
      i = digits - 1;
    } else if (!rule->values.empty()) {
      if (i + 1 >= word.size() || rule->values.find(Lower(word[i + 1])) == std::string_view::npos) {
        line.error =
            "Option -" + std::string(1, word[i]) + " needs one of: " + std::string(rule->values);
        return;
      }
      value = Lower(word[++i]);
    }
    line.options[letter] = value;
  }
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv, std::span<const OptionRule> rules) {
  CommandLine line;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    ParseOptionWord(argv[i], rules, line);
    if (!line.error.empty()) return line;
  }
  for (; i < argc; ++i) line.words.emplace_back(argv[i]);
  return line;
}

std::string HostPathOf(std::string_view word) {
  const platform::HostPath host = platform::ResolveDosPath(platform::HostTextToCp437(word));
  return host.error == 0 ? host.path : std::string();
}

std::string ArchivePathOf(const CommandLine& line, std::string_view program, std::string_view usage,
                          int& exit_code) {
  const std::string name(program);
  if (!line.error.empty() || line.words.empty()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(),
                 line.error.empty() ? "no archive named" : line.error.c_str());
    std::fprintf(stderr, "Usage: %s %s\n", name.c_str(), std::string(usage).c_str());
    exit_code = kExitUsage;
    return {};
  }
  const std::string path = HostPathOf(line.words.front());
  if (path.empty()) {
    std::fprintf(stderr, "%s: no such drive for %s\n", name.c_str(), line.words.front().c_str());
    exit_code = kExitFailed;
  }
  return path;
}

bool IsDirectory(const std::string& host_path) {
  return TargetKindOf(host_path) == EntryKind::kDirectory;
}

void LineBufferOutput() {
  PrepareStandardOutput();
}

}  // namespace archivers
