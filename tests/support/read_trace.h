// The program's own read trace (DESKMAIL_TRACE_READS) read back: the reads
// it made of MSGINFO.BBS, whose one record ends where the board's lock byte
// begins.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The bytes of MSGINFO.BBS's record; byte 407 (offset 406) is the lock.
inline constexpr unsigned long kMsgInfoRecordEnd = 406;

struct TracedRead {
  unsigned long offset, count;
  bool operator==(const TracedRead&) const = default;
};

// The reads of MSGINFO.BBS in a read trace: lines of "OFFSET LENGTH PATH".
std::vector<TracedRead> TracedMsgInfoReads(const std::string& trace);

}  // namespace testsupport
