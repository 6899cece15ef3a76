// Child programs: the archivers. A child is started straight from its host
// path and argument words, never through a shell, so no word of its command
// line can be taken as a shell command. It inherits the program's environment
// and standard input; its standard output and error share one pipe, and every
// byte it writes is handed to the caller as it arrives, each line feed with a
// carriage return before it, as a terminal shows a host program's line ends.
//
// RunChild returns only once the child has ended and is reaped. It does not
// wait for grandchildren that keep the pipe open: once the child has ended,
// what is already in the pipe is read and the pipe closed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ChildOutcome {
  enum class Kind {
    kNotStarted,  // start_error holds the DOS error code
    kExited,      // exit_code holds the child's exit code
    kSignalled,   // signal holds the signal that ended it
  };
  Kind kind = Kind::kNotStarted;
  int start_error = 0;
  int exit_code = 0;
  int signal = 0;
};

// Receives the child's output in pieces, in the order written.
using ChildOutput = std::function<void(std::string_view bytes)>;

// Starts host_path with args as its argument vector (args[0] is the name the
// child sees for itself) in the host directory work_dir (empty: this
// process's own; a relative host_path is taken from there) and waits for it.
// This process's own working directory never changes. A program that does not exist
// gives 2, one that may not be run 5, one in no format the host can run 11.
// While the child runs, the terminal's interrupt and quit keys end only the
// child, as the break key did on DOS.
ChildOutcome RunChild(const std::string& host_path, const std::vector<std::string>& args,
                      const std::string& work_dir, const ChildOutput& on_output);

}  // namespace platform
