// deskmail-benchreplies FILE COUNT
// Writes the reply file of a benchmark packet: COUNT replies of about 1,500
// characters, in turn into the sample board's local area 1, echomail area 2
// and netmail area 3 (each netmail with its NET> line), every reply with
// its own subject and text, so that no two share a fingerprint. The file is
// built by the test side's reply writer, from the format's documented layout.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "support/reply_packet.h"
#include "support/run_program.h"

namespace {

constexpr std::size_t kTextLength = 1500;
constexpr std::uint16_t kAreas[] = {1, 2, 3};  // local, echomail, netmail

// About kTextLength characters in lines of about 70, numbered so that each
// reply is its own.
std::string ReplyText(std::size_t n, bool netmail) {
  std::string text = netmail ? "NET> 2:280/" + std::to_string(n % 1000 + 1) + "\xE3" : "";
  for (std::size_t row = 1; text.size() < kTextLength; ++row)
    text += "Reply " + std::to_string(n + 1) + ", line " + std::to_string(row) +
            ": words of an ordinary reply that a reader wraps as it likes.\xE3";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long count = argc == 3 ? std::strtoul(argv[2], &end, 10) : 0;
  if (argc != 3 || end == argv[2] || *end != '\0' || count == 0 || count > 32767) {
    std::fprintf(stderr, "usage: deskmail-benchreplies FILE COUNT (1..32767)\n");
    return 2;
  }
  std::vector<testsupport::ReplySpec> replies;
  replies.reserve(count);
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint16_t area = kAreas[n % 3];
    replies.push_back({.from = "SAM SYSOP",
                       .subject = "Bench reply " + std::to_string(n + 1),
                       .conference = area,
                       .text = ReplyText(n, area == 3)});
  }
  try {
    testsupport::WriteFile(argv[1], testsupport::ReplyFileBytes(replies, "NORTHBBS"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "deskmail-benchreplies: %s\n", e.what());
    return 1;
  }
  return 0;
}
