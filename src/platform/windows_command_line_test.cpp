#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The words a child must get back as they were: blanks, quotes and runs of
// backslashes before a quote or at the end are what the rules turn on.
TEST(WindowsCommandLineTest, WordsQuotedByTheRunTimeRules) {
  const struct {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"PKZIP.EXE", "-esm", "DESKMAIL.QWK"}, "PKZIP.EXE -esm DESKMAIL.QWK"},
      {{"C:\\Program Files\\PK\\PKZIP.EXE", "-e"}, "\"C:\\Program Files\\PK\\PKZIP.EXE\" -e"},
      {{"P", ""}, "P \"\""},
      {{"P", "two words"}, "P \"two words\""},
      {{"P", "tab\there"}, "P \"tab\there\""},
      {{"P", "say \"hi\""}, "P \"say \\\"hi\\\"\""},
      {{"P", "C:\\DIR\\"}, "P C:\\DIR\\"},
      {{"P", "C:\\MY DIR\\"}, "P \"C:\\MY DIR\\\\\""},
      {{"P", "a\\\\\"b"}, "P \"a\\\\\\\\\\\"b\""},
      {{"P", "back\\slash"}, "P back\\slash"},
      {{"P", "???.NDX"}, "P ???.NDX"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsCommandLine(c.words), c.line) << c.line;
}

}  // namespace
}  // namespace platform
