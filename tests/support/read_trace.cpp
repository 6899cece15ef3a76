#include "support/read_trace.h"

#include <regex>
#include <sstream>

namespace testsupport {

std::vector<TracedRead> TracedMsgInfoReads(const std::string& trace) {
  static const std::regex kLine(R"re(^(\d+) (\d+) (.*MSGINFO\.BBS)\r?$)re");
  std::vector<TracedRead> reads;
  std::istringstream lines(trace);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, kLine)) reads.push_back({std::stoul(m[1]), std::stoul(m[2])});
  }
  return reads;
}

}  // namespace testsupport
