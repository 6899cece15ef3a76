// Reply files as a QWK reader writes them, built on the test side from the
// format's documented layout: block 1 names the packet, then each reply's
// 128-byte header block and its text blocks, the text's lines ended by 0xE3
// and the last block filled up with blanks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct ReplySpec {
  char status = ' ';
  std::string to = "SAM SYSOP";  // stored as given, cut to 25
  std::string from = "JOE BLOW";
  std::string subject = "Re: Hello";
  std::string reference;                   // the 8-column field as text
  std::optional<std::string> block_count;  // the 6-column field; unset: counted
  std::uint16_t conference = 1;            // little-endian at offset 123
  std::string text;                        // QWK text, cut into blocks here
};

// Lines each followed by 0xE3.
std::string QwkLines(std::initializer_list<std::string_view> lines);
// The 128-byte header block of a reply.
std::string ReplyHeaderBlock(const ReplySpec& reply);
// A whole reply file: the packet's block, then every reply.
std::string ReplyFileBytes(const std::vector<ReplySpec>& replies,
                           std::string_view packet_id = "NORTHBBS");

}  // namespace testsupport
