#include "support/reply_packet.h"

#include <algorithm>

#include "support/qwk_expect.h"

namespace testsupport {
namespace {

constexpr std::size_t kBlock = 128;

std::string Column(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string QwkLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += '\xE3';
  }
  return text;
}

std::string ReplyHeaderBlock(const ReplySpec& r) {
  const std::size_t blocks = 1 + QwkTextBlocks(r.text).size() / kBlock;
  std::string b;
  b += r.status;                                                   // 0
  b += Column("", 7);                                              // 1, number: not read
  b += Column("03-06-93", 8);                                      // 8
  b += Column("22:10", 5);                                         // 16
  b += Column(r.to, 25);                                           // 21
  b += Column(r.from, 25);                                         // 46
  b += Column(r.subject, 25);                                      // 71
  b += Column("", 12);                                             // 96, password
  b += Column(r.reference, 8);                                     // 108
  b += Column(r.block_count.value_or(std::to_string(blocks)), 6);  // 116
  b += '\xE1';                                                     // 122
  b += static_cast<char>(r.conference & 0xFF);                     // 123
  b += static_cast<char>(r.conference >> 8);                       // 124
  b += "   ";                                                      // 125
  return b;
}

std::string ReplyFileBytes(const std::vector<ReplySpec>& replies, std::string_view packet_id) {
  std::string file = Column(packet_id, kBlock);
  for (const ReplySpec& r : replies) file += ReplyHeaderBlock(r) + QwkTextBlocks(r.text);
  return file;
}

}  // namespace testsupport
