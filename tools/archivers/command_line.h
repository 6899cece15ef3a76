// The companion archivers' command lines and exit codes. Option words come
// first: a "-" and letters that may be combined in one word ("-esm" is "-es"
// and "-m"); a letter may take the letter after it as its value ("-es"), or
// the decimal digits after it as a number ("-l4096", "-ol4096o" is "-o" and
// "-l4096"). Every later word is a plain word. Paths on the command line are DOS paths
// (a drive letter maps through DESKMAIL_DRIVE_X, names are case-blind).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace archivers {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;    // unknown option, missing archive name
inline constexpr int kExitFailed = 2;   // archive missing, damaged or not writable
inline constexpr int kExitNothing = 3;  // nothing added or extracted

struct OptionRule {
  char letter;              // lower case; upper case on the command line is the same
  std::string_view values;  // letters that must follow it, empty for a plain switch
  bool number = false;      // digits must follow it instead
};

struct CommandLine {
  std::map<char, char> options;           // letter -> its value, or '\0' for a switch or number
  std::map<char, std::uint64_t> numbers;  // letter -> its number, for number options
  std::vector<std::string> words;         // the plain words as the host gave them
  std::string error;                      // empty, or what is wrong with the options
};

CommandLine ParseCommandLine(int argc, char** argv, std::span<const OptionRule> rules);

// The host path of the line's first word, the archive. Empty, after a line
// on standard error, when the options are refused (with the usage line) or
// the archive's drive is not mapped; exit_code then says how to end.
std::string ArchivePathOf(const CommandLine& line, std::string_view program, std::string_view usage,
                          int& exit_code);

// The host path a command-line word names, looked up as a DOS path. Empty
// when the word names a drive that is not mapped.
std::string HostPathOf(std::string_view word);

// Whether the host path names a directory (following links).
bool IsDirectory(const std::string& host_path);

// Standard output keeps to whole lines, so that progress and error lines
// reach a pipe in the order written.
void LineBufferOutput();

}  // namespace archivers
