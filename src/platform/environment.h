// The program's environment and command line, converted to code page 437.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::optional<std::string> GetEnv(std::string_view name);

// The host arguments joined by single blanks and split again at every
// character of code 0 to 32.
std::vector<std::string> CommandWords(int argc, const char* const* argv);

// What separates the directories of a search list such as PATH: ':' on
// POSIX, ';' on Windows (where ':' follows every drive letter).
char PathListSeparator();

// The directory of the running executable, as a host path.
std::string ProgramDirectory();

}  // namespace platform
