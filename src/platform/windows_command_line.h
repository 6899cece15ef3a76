// The command line of a Windows program from its argument words: Windows
// hands a child one string, which the child's run-time splits again by the
// rules of CommandLineToArgvW. The words are quoted so that the child gets
// back exactly the words given, whatever blanks, quotes and backslashes
// they hold. Host-independent, so the rules are tested on every host.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The first word is the program's name, which the run-time takes up to the
// next blank or between quotes, with no escapes (a name never holds a
// quote); every other word follows the escape rules.
std::string WindowsCommandLine(const std::vector<std::string>& words);

}  // namespace platform
