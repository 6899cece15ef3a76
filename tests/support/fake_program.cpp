#include "support/fake_program.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "support/run_program.h"

namespace testsupport {
namespace {

// The plan's way of writing bytes: escapes for the tab and line feed that
// separate words and steps, and for the backslash that begins an escape.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else {
      text += c;
    }
  }
  return text;
}

FakeStep Step(std::vector<std::string> words) {
  for (const std::string& word : words) {
    if (word.find_first_of("\t\n") != std::string::npos) {
      throw std::invalid_argument("a fake program's word holds a tab or line feed: " + word);
    }
  }
  return {std::move(words)};
}

std::string FakeProgramPath() {
  return BinPath("deskmail-fake-program");
}

}  // namespace

namespace fake {
FakeStep RecordArgs(const std::string& file) {
  return Step({"args", file});
}
FakeStep RecordPwd(const std::string& file) {
  return Step({"pwd", file});
}
FakeStep Out(const std::string& bytes) {
  return Step({"out", Escaped(bytes)});
}
FakeStep Err(const std::string& bytes) {
  return Step({"err", Escaped(bytes)});
}
FakeStep Touch(const std::string& file) {
  return Step({"touch", file});
}
FakeStep Copy(const std::string& from, const std::string& to) {
  return Step({"copy", from, to});
}
FakeStep Run(const std::string& program, const std::vector<std::string>& words) {
  std::vector<std::string> step{"run", program};
  step.insert(step.end(), words.begin(), words.end());
  return Step(std::move(step));
}
FakeStep Write(const std::string& file, const std::string& bytes) {
  return Step({"write", file, Escaped(bytes)});
}
FakeStep Patch(const std::string& file, std::uint64_t offset, const std::string& bytes) {
  return Step({"patch", file, std::to_string(offset), Escaped(bytes)});
}
FakeStep Truncate(const std::string& file, std::uint64_t size) {
  return Step({"truncate", file, std::to_string(size)});
}
FakeStep Exit(int code) {
  return Step({"exit", std::to_string(code)});
}
}  // namespace fake

void WriteFakeProgram(const std::string& path, const std::vector<FakeStep>& plan) {
  std::string text;
  for (const FakeStep& step : plan) {
    for (std::size_t i = 0; i < step.words.size(); ++i) text += (i ? "\t" : "") + step.words[i];
    text += '\n';
  }
  std::string bytes = ReadFile(FakeProgramPath()) + text;
  auto length = static_cast<std::uint64_t>(text.size());
  for (int i = 0; i < 8; ++i, length >>= 8) bytes += static_cast<char>(length & 0xFF);
  bytes += "FAKEPLAN";
  namespace fs = std::filesystem;
  // A program that has just ended may still hold its file on Windows, whose
  // name then stays taken while the file is being removed: it is renamed out
  // of the way first (which Windows allows), then removed as far as it can be.
  if (fs::exists(fs::symlink_status(path))) {
    static int replaced = 0;
    const std::string old_path = path + ".old-" + std::to_string(++replaced);
    fs::rename(path, old_path);
    std::error_code still_held;
    fs::remove(old_path, still_held);
  }
  WriteFile(path, bytes);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace testsupport
