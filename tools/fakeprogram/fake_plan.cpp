#include "fake_plan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "run_program.h"

namespace fakeprogram {
namespace {

std::vector<std::string> SplitOn(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Words and paths are UTF-8 whatever the host's own narrow code page.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes bytes to a file in binary mode; false when it cannot.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

void Emit(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);  // standard output and error reach a shared pipe in order
}

// A word with "$1" to "$9" taken as the program's arguments (an argument
// that was not given is empty).
std::string Word(const std::string& word, const std::vector<std::string>& args) {
  if (word.size() == 2 && word[0] == '$' && word[1] >= '1' && word[1] <= '9') {
    const auto n = static_cast<std::size_t>(word[1] - '1');
    return n < args.size() ? args[n] : std::string();
  }
  return word;
}

// Overwrites bytes of an existing file from offset on, the rest kept.
bool PatchBytes(const std::string& path, std::uint64_t offset, const std::string& bytes) {
  std::fstream file(PathOf(path), std::ios::binary | std::ios::in | std::ios::out);
  if (!file.is_open()) return false;
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

std::optional<std::uint64_t> Number(const std::string& word) {
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::strtoull(word.c_str(), nullptr, 10);
}

std::optional<int> Failed(const std::string& what, const std::string& path) {
  std::fprintf(stderr, "fake program: cannot %s %s\n", what.c_str(), path.c_str());
  return 126;
}

// Carries out one step; the exit code when the step ends the program.
std::optional<int> RunStep(const std::vector<std::string>& words,
                           const std::vector<std::string>& args) {
  const std::string& verb = words.front();
  const auto word = [&](std::size_t i) { return Word(words[i], args); };
  const std::size_t count = words.size() - 1;
  if (verb == "args" && count == 1) {
    std::string text;
    for (const std::string& arg : args) text += arg + '\n';
    if (!WriteBytes(word(1), text)) return Failed("write", word(1));
  } else if (verb == "pwd" && count == 1) {
    std::error_code error;
    const std::filesystem::path cwd =
        std::filesystem::canonical(std::filesystem::current_path(error), error);
    if (error || !WriteBytes(word(1), Utf8Of(cwd) + '\n')) return Failed("write", word(1));
  } else if ((verb == "out" || verb == "err") && count == 1) {
    Emit(verb == "out" ? stdout : stderr, Unescape(words[1]));
  } else if (verb == "write" && count == 2) {
    if (!WriteBytes(word(1), Unescape(words[2]))) return Failed("write", word(1));
  } else if (verb == "touch" && count == 1) {
    if (!WriteBytes(word(1), {})) return Failed("make", word(1));
  } else if (verb == "copy" && count == 2) {
    std::ifstream in(PathOf(word(1)), std::ios::binary);
    if (!in.is_open()) return Failed("read", word(1));
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!WriteBytes(word(2), bytes)) return Failed("write", word(2));
  } else if (verb == "run" && count >= 1) {
    std::vector<std::string> child_args;
    for (std::size_t i = 2; i < words.size(); ++i) {
      const std::string& w = words[i];
      if (w == "$@" ||
          (w.size() == 3 && w[0] == '$' && w[1] >= '1' && w[1] <= '9' && w[2] == '@')) {
        const auto from =
            std::min(w == "$@" ? 0 : static_cast<std::size_t>(w[1] - '1'), args.size());
        child_args.insert(child_args.end(), args.begin() + static_cast<std::ptrdiff_t>(from),
                          args.end());
      } else {
        child_args.push_back(word(i));
      }
    }
    const int code = RunAndWait(word(1), child_args);
    if (code < 0) return Failed("run", word(1));
    if (code != 0) return code;
  } else if (verb == "patch" && count == 3 && Number(words[2])) {
    if (!PatchBytes(word(1), *Number(words[2]), Unescape(words[3]))) {
      return Failed("patch", word(1));
    }
  } else if (verb == "truncate" && count == 2 && Number(words[2])) {
    std::error_code error;
    std::filesystem::resize_file(PathOf(word(1)), *Number(words[2]), error);
    if (error) return Failed("truncate", word(1));
  } else if (verb == "exit" && count == 1) {
    return std::atoi(words[1].c_str());
  } else {
    std::fprintf(stderr, "fake program: unknown step %s\n", verb.c_str());
    return 127;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PlanOf(const std::string& program_bytes) {
  constexpr std::size_t kTrailer = 16;
  if (program_bytes.size() < kTrailer) return std::nullopt;
  const std::size_t end = program_bytes.size();
  if (std::string_view(program_bytes).substr(end - 8) != kPlanMagic) return std::nullopt;
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) {
    length = length << 8 |
             static_cast<unsigned char>(program_bytes[end - 16 + static_cast<std::size_t>(i)]);
  }
  if (length > end - kTrailer) return std::nullopt;
  return program_bytes.substr(end - kTrailer - length, length);
}

std::string Unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'n') {
      bytes += '\n';
    } else if (c == 'r') {
      bytes += '\r';
    } else if (c == 't') {
      bytes += '\t';
    } else if (c == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

int RunPlan(std::string_view plan, const std::vector<std::string>& args) {
  for (const std::string& line : SplitOn(plan, '\n')) {
    if (line.empty()) continue;
    if (const std::optional<int> code = RunStep(SplitOn(line, '\t'), args)) return *code;
  }
  return 0;
}

}  // namespace fakeprogram
