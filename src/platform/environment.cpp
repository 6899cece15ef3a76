#include "platform/environment.h"

#include "platform/host_arguments.h"

namespace platform {

std::vector<std::string> CommandWords(int argc, const char* const* argv) {
  std::string joined;
  bool first = true;
  for (const std::string& arg : HostArguments(argc, argv)) {
    if (!first) joined += ' ';
    joined += arg;
    first = false;
  }
  std::vector<std::string> words;
  std::string word;
  for (char c : joined) {
    if (static_cast<unsigned char>(c) <= 32) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace platform
