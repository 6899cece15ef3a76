// The whole-base check after runs that were killed or failed: the message
// base read at the documented offsets of its records, independent of the
// program's record code, and every agreement a posting must keep.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct BaseCheck {
  std::vector<std::string> faults;  // empty: the base is whole
  // How many headers after the board's own carry each subject.
  std::map<std::string, int> posted_subjects;
};

// dir holds the message base; the first `own_headers` headers are the
// board's own (in no pending list); echomail and netmail areas name the
// areas whose posted headers ECHOMAIL.BBS and NETMAIL.BBS must name once.
// Checked: whole records; as many headers as MSGIDX and MSGTOIDX entries
// and as ActiveMsgCount, the per-area counts and HighMsgNumber as the
// headers have them; each header's text inside MSGTXT.BBS; each MSGIDX entry
// with its header's number and area; the pending lists.
BaseCheck CheckWholeBase(const std::string& dir, std::size_t own_headers,
                         const std::set<int>& echomail_areas, const std::set<int>& netmail_areas);

}  // namespace testsupport
