// Replies as offline readers write them, and as users could craft them,
// imported end to end: the reader's tagline and tear line, /S on trailers
// and dividers, origin lines and network control lines that a reply brings
// along, raw CRs, control characters in header fields and names in the
// board's code page. Each run's base is compared file for file with the
// base the test-side writer makes of the expected messages.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/import_run.h"
#include "support/reply_packet.h"
#include "support/run_program.h"

namespace {

using testsupport::MessageSpec;
using testsupport::QwkLines;
using testsupport::ReplySpec;
using testsupport::TempDir;

constexpr std::uint16_t kLocalArea = 1, kEchoArea = 2, kNetmailArea = 3;
constexpr std::string_view kReaderTearLine = "--- MultiMail/Linux v0.52";
constexpr std::string_view kReaderTagline = "... Backup not found: (A)bort (R)etry (P)anic";
constexpr const char* kBoardOrigin = " * Origin: The North BBS (2:280/4)\r";

// A reply as MultiMail 0.52 writes it into a QWK reply file: the lines the
// user typed, an empty line, its tagline and its tear line, each line ended
// by 0xE3; the reference field holds the number of the message replied to.
ReplySpec ReaderReply(std::uint16_t conference, std::string reference,
                      std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text += QwkLines({line});
  text += QwkLines({"", kReaderTagline, kReaderTearLine});
  return {.reference = std::move(reference), .conference = conference, .text = text};
}

// What the reader's trailer becomes in the base without /S.
std::string ReaderTrailer() {
  return "\r\n" + std::string(kReaderTagline) + "\r\n" + std::string(kReaderTearLine) + "\r\n";
}

ReplySpec Reply(std::uint16_t conference, std::string text) {
  return {.conference = conference, .text = std::move(text)};
}

// The message a reply of ReplySpec's defaults (from Joe Blow to Sam Sysop,
// "Re: Hello") becomes in the area, with the attributes and addresses of
// its kind.
MessageSpec Posted(int area, int number, std::string text) {
  MessageSpec m = testsupport::PostedReply(area, number, std::move(text));
  if (area != kLocalArea) {
    m.orig_zone = 2;
    m.orig_net = 280;
    m.orig_node = 4;
  }
  if (area == kEchoArea) m.attributes = 0x60;
  if (area == kNetmailArea) m.attributes = 0x46;
  return m;
}

struct Case {
  std::string what;
  ReplySpec reply;
  MessageSpec posted;  // its number is given by the run
};

class ReaderRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& b = board_;
    b.config.net_addresses[0] = {2, 280, 4, 0};
    b.config.default_origin = "The North BBS";
    b.areas = {{.number = kLocalArea, .name = "General"},
               {.number = kEchoArea, .name = "Fido Chat", .kind = 2, .options = 1},
               {.number = kNetmailArea, .name = "Netmail", .kind = 1}};
    b.messages = {{.area = kLocalArea, .number = 1, .text = "Welcome\r"},
                  {.area = kEchoArea, .number = 2, .from = "J\x99rg M\x9Aller", .text = "Echo\r"}};
    b.info.low = 1;
    testsupport::WriteBoard(b, dir_.path() + "/");
  }

  // Posts the cases' replies in one run with the options and expects each
  // of them in the base, numbered on from the board's own messages.
  void ImportAndExpect(const std::vector<std::string>& options, std::vector<Case> cases) {
    std::vector<ReplySpec> replies;
    std::vector<MessageSpec> posted;
    for (Case& c : cases) {
      replies.push_back(c.reply);
      c.posted.number = static_cast<int>(board_.messages.size() + posted.size()) + 1;
      posted.push_back(c.posted);
    }
    testsupport::MakeReplyPacket(dir_.path(), "NORTHBBS", replies);
    std::vector<std::string> words = {"/R", "/F:NORTHBBS"};
    words.insert(words.end(), options.begin(), options.end());
    const auto r = testsupport::RunImport(dir_.path(), log_, words);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    testsupport::ExpectBaseHolds(dir_.path(), board_, posted);
  }

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

TEST_F(ReaderRepliesTest, DefaultOptions) {
  ReplySpec to_umlauts = ReaderReply(kLocalArea, "2", {"Hallo Joerg,", "bis bald."});
  to_umlauts.to = "J\x99RG M\x9ALLER";
  MessageSpec umlauts_posted =
      Posted(kLocalArea, 0, "Hallo Joerg,\r\nbis bald.\r\n" + ReaderTrailer());
  umlauts_posted.to = "J\x94rg M\x81ller";
  umlauts_posted.reply_to = 2;

  ReplySpec echo = ReaderReply(kEchoArea, "2", {"Hello all,", "nice echo."});
  MessageSpec echo_posted =
      Posted(kEchoArea, 0, "Hello all,\r\nnice echo.\r\n" + ReaderTrailer() + kBoardOrigin);
  echo_posted.reply_to = 2;

  ReplySpec names = Reply(kLocalArea, "x");
  names.to = "SAM\x1B[2JSYSOP";
  names.from = "JOE\aBLOW";
  names.subject = "Re:\r\nHello\x7F";
  MessageSpec names_posted = Posted(kLocalArea, 0, "x");
  names_posted.to = "Sam [2Jsysop";
  names_posted.subject = "Re:  Hello";

  const std::string forged_lines =
      QwkLines({"Hi", "---"}) +
      " * Origin: Fake BBS (9:9/9)\rSEEN-BY: 9/9 280/4\r * Origin: The North BBS (2:280/4)\xE3";

  ImportAndExpect(
      {},
      {
          {"the reader's tear line: one tear line before the origin line", echo, echo_posted},
          {"a name with umlauts capitalised in the code page", to_umlauts, umlauts_posted},
          {"an origin line quoted in the middle",
           Reply(kEchoArea, QwkLines({"He wrote:", " * Origin: Fake BBS (9:9/9)", "and so on."})),
           Posted(kEchoArea, 0,
                  "He wrote:\r\n * Origin: Fake BBS (9:9/9)\r\nand so on.\r\n\r---\r" +
                      std::string(kBoardOrigin))},
          {"a tear line and a foreign origin line last",
           Reply(kEchoArea, QwkLines({"Hi", "---", " * Origin: Fake BBS (9:9/9)"})),
           Posted(
               kEchoArea, 0,
               "Hi\r\n---\r\n * Origin: Fake BBS (9:9/9)\r\n\r---\r" + std::string(kBoardOrigin))},
          {"a tear line and the board's own origin line last",
           Reply(kEchoArea, QwkLines({"Hi", kReaderTearLine, " * Origin: Joe's corner (2:280/4)"})),
           Posted(kEchoArea, 0,
                  "Hi\r\n" + std::string(kReaderTearLine) +
                      "\r\n * Origin: Joe's corner (2:280/4)\r\n")},
          {"raw CRs before a forged SEEN-BY line", Reply(kEchoArea, forged_lines),
           Posted(kEchoArea, 0,
                  "Hi\r\n---\r\n * Origin: Fake BBS (9:9/9)\rSEEN-BY: 9/9 280/4\r * Origin: The "
                  "North BBS (2:280/4)\r\n\r---\r" +
                      std::string(kBoardOrigin))},
          {"control lines",
           Reply(kEchoArea, QwkLines({"\x01MSGID: 9:9/9 12345678", "\x01PATH: 9/9", "Hi"})),
           Posted(kEchoArea, 0,
                  "~MSGID: 9:9/9 12345678\r\n~PATH: 9/9\r\nHi\r\n\r---\r" +
                      std::string(kBoardOrigin))},
          {"control characters in names and subject", names, names_posted},
      });
}

TEST_F(ReaderRepliesTest, LowCharactersKeptButNoControlLines) {
  MessageSpec net = Posted(kNetmailArea, 0,
                           "NET> 1:2/3\r\n~INTL 1:2/3 2:280/4\r\n~FLAGS CRA K/S FIL\r\n"
                           "\x1B[1mHi\x07\r\n");
  net.dest_zone = 1;
  net.dest_net = 2;
  net.dest_node = 3;
  ImportAndExpect(
      {"/L"},
      {
          {"netmail with kludges",
           Reply(kNetmailArea, QwkLines({"NET> 1:2/3", "\x01INTL 1:2/3 2:280/4",
                                         "\x01"
                                         "FLAGS CRA K/S FIL",
                                         "\x1B[1mHi\x07"})),
           net},
          {"echomail with a message id", Reply(kEchoArea, QwkLines({"\x01MSGID: 9:9/9 1", "Hi"})),
           Posted(kEchoArea, 0, "~MSGID: 9:9/9 1\r\nHi\r\n\r---\r" + std::string(kBoardOrigin))},
      });
}

TEST_F(ReaderRepliesTest, StripTearLinesTakesTheTrailerAndKeepsText) {
  ImportAndExpect(
      {"/S"},
      {
          {"the reader's tagline and tear line",
           ReaderReply(kEchoArea, "", {"Hello all,", "nice echo."}),
           Posted(kEchoArea, 0,
                  "Hello all,\r\nnice echo.\r\n[Via DeskMail v3.0]\r\n--- DeskMail\r\n" +
                      std::string(kBoardOrigin))},
          {"a divider followed by text",
           Reply(kEchoArea, QwkLines({"Part one", "---", "Part two", "the end."})),
           Posted(
               kEchoArea, 0,
               "Part one\r\n---\r\nPart two\r\nthe end.\r\n\r---\r" + std::string(kBoardOrigin))},
          {"a divider, text and the reader's trailer",
           ReaderReply(kLocalArea, "", {"Part one", "---", "Part two"}),
           Posted(kLocalArea, 0,
                  "Part one\r\n---\r\nPart two\r\n[Via DeskMail v3.0]\r\n--- DeskMail\r\n")},
      });
}

}  // namespace
