// The fake program's one host call: another program run with the fake's own
// standard input, output and error, waited for.
#pragma once

#include <string>
#include <vector>

namespace fakeprogram {

// Runs program with args (program itself not among them); gives its exit
// code, or -1 when it could not be started or did not exit normally.
int RunAndWait(const std::string& program, const std::vector<std::string>& args);

}  // namespace fakeprogram
