// Fake child programs for the tests: the built deskmail-fake-program copied
// under the name a test needs, with a plan of what it does appended
// (tools/fakeprogram/fake_plan.h). The same fakes run on Linux and on
// Windows, where there is no shell to run a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One step of a fake program's plan. A word "$1" to "$9" stands for the
// program's argument of that number.
struct FakeStep {
  std::vector<std::string> words;  // the verb, then its words
};

namespace fake {
FakeStep RecordArgs(const std::string& file);  // the arguments, one a line
FakeStep RecordPwd(const std::string& file);   // the working directory, links resolved
FakeStep Out(const std::string& bytes);        // to standard output, as they are
FakeStep Err(const std::string& bytes);        // to standard error, as they are
FakeStep Touch(const std::string& file);       // an empty file
FakeStep Copy(const std::string& from, const std::string& to);
// PROGRAM run with the words (kAllArgs: every argument of the fake); its
// exit code, when not 0, ends the fake with it.
FakeStep Run(const std::string& program, const std::vector<std::string>& words);
inline constexpr const char* kAllArgs = "$@";
inline constexpr const char* kArgsFromTheSecond = "$2@";
FakeStep Write(const std::string& file, const std::string& bytes);
FakeStep Patch(const std::string& file, std::uint64_t offset, const std::string& bytes);
FakeStep Truncate(const std::string& file, std::uint64_t size);
FakeStep Exit(int code);
}  // namespace fake

// Writes the fake program to path (executable), replacing what is there.
void WriteFakeProgram(const std::string& path, const std::vector<FakeStep>& plan);

}  // namespace testsupport
