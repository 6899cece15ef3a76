#include "support/base_check.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "support/run_program.h"

namespace testsupport {
namespace {

constexpr std::size_t kInfoSize = 406, kIndexSize = 3, kToSize = 36, kHeaderSize = 187,
                      kTextSize = 256, kPendingSize = 2;

std::uint16_t Word(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

std::string FileOrEmpty(const std::string& path) {
  return std::filesystem::exists(path) ? ReadFile(path) : std::string();
}

void CheckPendingList(const std::string& list, const char* name, const std::set<std::size_t>& want,
                      BaseCheck& out) {
  if (list.size() % kPendingSize != 0) out.faults.push_back(std::string(name) + ": part record");
  std::map<std::size_t, int> named;
  for (std::size_t at = 0; at + kPendingSize <= list.size(); at += kPendingSize)
    ++named[Word(list, at)];
  for (const std::size_t record : want) {
    if (named[record] != 1)
      out.faults.push_back(std::string(name) + " names header " + std::to_string(record) + " " +
                           std::to_string(named[record]) + " times");
  }
  for (const auto& [record, times] : named)
    if (!want.contains(record))
      out.faults.push_back(std::string(name) + " names header " + std::to_string(record));
}

}  // namespace

BaseCheck CheckWholeBase(const std::string& dir, std::size_t own_headers,
                         const std::set<int>& echomail_areas, const std::set<int>& netmail_areas) {
  BaseCheck out;
  const std::string info = ReadFile(dir + "/MSGINFO.BBS");
  const std::string idx = ReadFile(dir + "/MSGIDX.BBS");
  const std::string to = ReadFile(dir + "/MSGTOIDX.BBS");
  const std::string hdr = ReadFile(dir + "/MSGHDR.BBS");
  const std::string txt = ReadFile(dir + "/MSGTXT.BBS");
  const auto whole = [&](const std::string& b, std::size_t size, const char* name) {
    if (b.size() % size != 0) out.faults.push_back(std::string(name) + " ends in a part record");
  };
  whole(info, kInfoSize, "MSGINFO.BBS");
  whole(idx, kIndexSize, "MSGIDX.BBS");
  whole(to, kToSize, "MSGTOIDX.BBS");
  whole(hdr, kHeaderSize, "MSGHDR.BBS");
  whole(txt, kTextSize, "MSGTXT.BBS");
  const std::size_t headers = hdr.size() / kHeaderSize;
  if (idx.size() / kIndexSize != headers || to.size() / kToSize != headers) {
    out.faults.push_back("counts: " + std::to_string(headers) + " headers, " +
                         std::to_string(idx.size() / kIndexSize) + " index entries, " +
                         std::to_string(to.size() / kToSize) + " to entries");
    return out;
  }
  if (info.size() < kInfoSize) {
    out.faults.push_back("MSGINFO.BBS short");
    return out;
  }
  std::map<int, int> per_area;
  std::uint16_t highest = 0;
  std::set<std::size_t> echo_want, net_want;
  for (std::size_t i = 0; i < headers; ++i) {
    const std::size_t h = i * kHeaderSize;
    const std::uint16_t number = Word(hdr, h);
    const std::uint16_t text_start = Word(hdr, h + 8), text_count = Word(hdr, h + 10);
    const int area = static_cast<std::uint8_t>(hdr[h + 26]);
    highest = std::max(highest, number);
    ++per_area[area];
    if (static_cast<std::size_t>(text_start) + text_count > txt.size() / kTextSize)
      out.faults.push_back("header " + std::to_string(i) + ": text past MSGTXT.BBS");
    if (Word(idx, i * kIndexSize) != number ||
        static_cast<std::uint8_t>(idx[i * kIndexSize + 2]) != area)
      out.faults.push_back("index entry " + std::to_string(i) + " is not its header's");
    if (i < own_headers) continue;
    const std::size_t subject_len =
        std::min<std::size_t>(static_cast<std::uint8_t>(hdr[h + 114]), 72);
    ++out.posted_subjects[hdr.substr(h + 115, subject_len)];
    if (echomail_areas.contains(area)) echo_want.insert(i);
    if (netmail_areas.contains(area)) net_want.insert(i);
  }
  if (Word(info, 2) != highest)
    out.faults.push_back("HighMsgNumber " + std::to_string(Word(info, 2)) + ", highest header " +
                         std::to_string(highest));
  if (Word(info, 4) != headers)
    out.faults.push_back("ActiveMsgCount " + std::to_string(Word(info, 4)) + ", headers " +
                         std::to_string(headers));
  for (int area = 1; area <= 200; ++area) {
    const int counted = Word(info, 4 + 2 * static_cast<std::size_t>(area));
    if (counted != per_area[area])
      out.faults.push_back("area " + std::to_string(area) + " counted " + std::to_string(counted) +
                           ", headers " + std::to_string(per_area[area]));
  }
  CheckPendingList(FileOrEmpty(dir + "/ECHOMAIL.BBS"), "ECHOMAIL.BBS", echo_want, out);
  CheckPendingList(FileOrEmpty(dir + "/NETMAIL.BBS"), "NETMAIL.BBS", net_want, out);
  return out;
}

}  // namespace testsupport
