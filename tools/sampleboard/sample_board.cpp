/*
 * Builds in memory the two boards that the tool's main function passes to WriteBoard. Both start
 * from the same configuration, five users and six areas; the small board adds hand-written
 * messages, while the large one adds areas up to 200 and generates its entries in a loop. Users
 * are referred to by their position in the list, so its order matters to the selections and
 * last-read records set later. Nothing here touches the disk or keeps state between calls.
 */
#include "sample_board.h"

#include <map>
#include <string>

namespace sampleboard {
namespace {

using testsupport::AreaSpec;
using testsupport::BoardSpec;
using testsupport::BoardText;
using testsupport::MessageSpec;
using testsupport::UserSpec;

// Single bits, to be joined with |: a private local message carries 64 + 8 = 72.
constexpr std::uint8_t kDeleted = 1;
constexpr std::uint8_t kPrivate = 8;
constexpr std::uint8_t kLocal = 64;

// Area numbers run from 1 without gaps, which lets LargeBoard carry on from 7. Joe Blow must stay
// at index 1 and Idle Reader at index 4, because both boards address them by index.
BoardSpec Common() {
  BoardSpec b;
  b.config.board_name = "Northern Lights BBS";
  b.config.board_location = "Northtown, NT";
  b.config.sysop_name = "Sam Sysop";
  b.config.default_origin = "Northern Lights BBS - where the mail flows";
  b.config.net_addresses[0] = {2, 250, 101, 0};
  b.config.net_addresses[1] = {21, 4, 17, 0};
  // Joe selects area 5 although its read security of 200 is above his 50, so the small board
  // includes a selection he has no right to read.
  b.users = {
      {.name = "Sam Sysop",
       .location = "Northtown",
       .flags = {0xFF, 0xFF, 0xFF, 0xFF},
       .security = 255,
       .calls = 1412,
       .uploads = 88,
       .downloads = 301,
       .selection_words = {1, 2, 3, 4, 5, 6}},
      {.name = "Joe Blow",
       .location = "SPRINGFIELD",
       .data_phone = "555-0134",
       .voice_phone = "555-0135",
       .last_call_time = "21:47",
       .last_call_date = "12-17-26",
       .flags = {0x01, 0, 0, 0},
       .security = 50,
       .calls = 213,
       .uploads = 7,
       .downloads = 42,
       .selection_words = {1, 2, 3, 4, 5}},
      {.name = "Mary Major",
       .location = "Lakeside",
       .security = 100,
       .calls = 55,
       .selection_words = {1, 4}},
      {.name = "Ken Smith",
       .location = "Hilltop",
       .security = 20,
       .calls = 3,
       .selection_words = {1}},
      {.name = "Idle Reader",
       .location = "Nowhere",
       .security = 50,
       .calls = 1,
       .selection_words = {1, 2, 6}},
  };
  b.areas = {
      {.number = 1, .name = "General Chat", .read_security = 10},
      {.number = 2,
       .name = "Fido Chatter",
       .kind = 2,
       .options = 1,
       .read_security = 10,
       .origin = "Northern Lights BBS - Fido Chatter",
       .aka_index = 0},
      {.number = 3,
       .name = "Netmail",
       .kind = 1,
       .privacy = 1,
       .read_security = 10,
       .private_view_security = 255},
      {.number = 4,
       .name = "Private Mail",
       .privacy = 1,
       .read_security = 10,
       .private_view_security = 100},
      {.number = 5, .name = "Sysops Only", .read_security = 200},
      {.number = 6,
       .name = "Programming Echo",
       .kind = 2,
       .options = 1,
       .read_flags = {0x02, 0, 0, 0},
       .aka_index = 1},
  };
  return b;
}

// Date and time are derived from the number, so the same board comes out on every run. The strings
// are taken by value and moved into the message.
MessageSpec Msg(int area, int number, std::string from, std::string to, std::string subject,
                std::string text, std::uint8_t attributes = kLocal) {
  MessageSpec m;
  m.area = area;
  m.number = number;
  m.from = std::move(from);
  m.to = std::move(to);
  m.subject = std::move(subject);
  m.text = std::move(text);
  m.attributes = attributes;
  // The day runs from 11 to 18: number 13 gives 13 % 8 + 1 = 6, hence 12-16-26.
  m.date = "12-1" + std::to_string(number % 8 + 1) + "-26";
  // Adding 10 keeps the minutes between 10 and 59, always two digits; number 13 is odd and gives
  // 08:23.
  m.time = (number % 2 == 0 ? "19:" : "08:") + std::to_string(10 + number % 50);
  return m;
}

// The adjacent literals join into one string without a break.
const char* kLongLine =
    "This line is a good deal longer than a QWK reader's screen is wide, so the packet writer has "
    "to "
    "break it at a blank near the 79th column and carry the rest over to the next line.";

}  // namespace

// A braced list is evaluated left to right, so each ++n yields the message's position counted from
// 1. Inserting a message shifts all later numbers, and the reply links below must then be
// adjusted.
BoardSpec SmallBoard() {
  BoardSpec b = Common();
  int n = 0;  // numbered across the base, in the order the messages lie
  b.messages = {
      Msg(1, ++n, "Sam Sysop", "All", "Welcome",
          BoardText({"Welcome to Northern Lights!", "", "Enjoy your stay."})),
      Msg(2, ++n, "Ann Other", "All", "First echo post",
          BoardText({"\x01MSGID: 2:250/201 0a1b2c3d", "Hello everybody on the echo.", "---",
                     " * Origin: Somewhere else (2:250/201)", "SEEN-BY: 250/101 201",
                     "\x01PATH: 250/201"})),
      Msg(1, ++n, "Mary Major", "Joe Blow", "Saturday",
          BoardText({"Joe,", "Are we still on for Saturday?", "Mary"})),
      Msg(4, ++n, "Sam Sysop", "Joe Blow", "Your account",
          BoardText({"Joe, your upload credits have been raised.", "Sam"}), kLocal | kPrivate),
      Msg(4, ++n, "Sam Sysop", "Mary Major", "Private note",
          BoardText({"Mary, this one is not for Joe."}), kLocal | kPrivate),
      Msg(5, ++n, "Sam Sysop", "All", "Sysop business", BoardText({"Only sysops read this."})),
      Msg(1, ++n, "Ken Smith", "All", "A long line",
          BoardText({kLongLine, "Short line after it."})),
      Msg(2, ++n, "Bob Remote", "Joe Blow", "Re: First echo post",
          BoardText({"\x01MSGID: 2:250/300 11223344", "\x01REPLY: 2:250/201 0a1b2c3d",
                     "Joe, thanks for the tip.", "--- SomeTosser",
                     " * Origin: Remote BBS (2:250/300)"})),
      Msg(3, ++n, "Joe Blow", "Sam Sysop", "Netmail test",
          BoardText({"\x01INTL 2:250/101 2:250/134", "Testing."}), kLocal | kPrivate | 4),
      Msg(6, ++n, "Coder", "All", "Pointers",
          BoardText({"Who can explain pointers in two lines?"})),
      Msg(1, ++n, "Joe Blow", "All", "Hello all", BoardText({"Hi, I am new here."})),
      Msg(2, ++n, "Ann Other", "All", "Weekend",
          BoardText({"Line one of a message that takes more than one text record in the base.",
                     std::string(200, '='), "The end."})),
      Msg(1, ++n, "Sam Sysop", "joe blow", "Re: Hello all", BoardText({"Welcome aboard, Joe."})),
  };
  // Index 7 holds message number 8, while reply_to takes a message number, not an index.
  b.messages[7].reply_to = 2;       // "First echo post"
  b.messages.back().reply_to = 11;  // "Hello all"
  // Joe's mark in area 1 is 1, leaving messages 3, 7, 11 and 13 above it. Idle Reader's 9999 lies
  // above every number on this board.
  b.last_reads = {{.user = 0},
                  {.user = 1, .last_read = {{1, 1}}},
                  {.user = 2},
                  {.user = 3},
                  {.user = 4, .last_read = {{1, 9999}, {2, 9999}, {6, 9999}}}};
  return b;
}

BoardSpec LargeBoard(const LargeBase& size) {
  BoardSpec b = Common();
  for (int n = 7; n <= 200; ++n)
    b.areas.push_back({.number = n, .name = "Area " + std::to_string(n)});
  // The selections from Common are cleared first, or areas such as 1 and 2 would be listed twice.
  // Both users end up with 198 areas.
  b.users[1].selection_words.clear();
  b.users[4].selection_words.clear();
  for (std::uint16_t n = 1; n <= 200; ++n) {
    // Area 5 needs security 200 and Joe has 50; area 6 asks for flag 0x02 and he has only 0x01.
    if (n == 5 || n == 6) continue;  // Joe may not read these
    b.users[1].selection_words.push_back(n);
    b.users[4].selection_words.push_back(n);
  }
  // 0xFFFF is above the highest possible live number, 32767, so no message in the 200 areas lies
  // beyond the mark.
  testsupport::LastReadSpec idle{.user = 4};
  for (int n = 1; n <= 200; ++n) idle.last_read[n] = 0xFFFF;
  b.last_reads = {{.user = 0}, {.user = 1}, {.user = 2}, {.user = 3}, idle};

  // Both sizes are capped here too, so callers other than the command line stay in range. If live
  // exceeds entries, deleted becomes 0 and the loop simply stops at entries.
  const std::size_t live = std::min<std::size_t>(size.live, 32767);
  const std::size_t entries = std::min<std::size_t>(size.entries, 65536);
  const std::size_t deleted = entries > live ? entries - live : 0;
  std::size_t live_done = 0, deleted_done = 0;
  const std::string paragraph =
      "This is a message of a busy board, with lines of ordinary length that a reader wraps "
      "as it likes.\r";
  b.messages.reserve(entries);
  std::map<int, std::uint16_t> live_in_area;
  for (std::size_t i = 0; i < entries; ++i) {
    // Deleted entries spread evenly among the live ones.
    const bool is_deleted = deleted_done * (live + deleted) < i * deleted && deleted_done < deleted;
    // With 2 live and 1 deleted, entry 0 is live (0 < 0 fails), entry 1 deleted (0 < 1) and entry
    // 2 live (3 < 2 fails). The live_done test matters when live is 0: entry 0 would otherwise
    // become a live message.
    if ((is_deleted || live_done >= live) && deleted_done < deleted) {
      MessageSpec m;
      m.area = static_cast<int>(i % 200) + 1;
      m.number = -1;
      m.to = "* Deleted *";
      m.attributes = kDeleted;
      m.text.clear();
      b.messages.push_back(m);
      ++deleted_done;
      continue;
    }
    // Counting before use makes the first live message number 1. It goes to area 2, and number 200
    // goes to area 1.
    ++live_done;
    const int area = static_cast<int>(live_done % 200) + 1;
    ++live_in_area[area];
    std::string text;
    // One to four lines: most texts take one or two records.
    for (std::size_t line = 0; line <= live_done % 4; ++line) text += paragraph;
    // Every fiftieth live message is addressed to Joe: number 100 comes from Poster 3 with the
    // subject Topic 100.
    b.messages.push_back(Msg(area, static_cast<int>(live_done),
                             "Poster " + std::to_string(live_done % 97),
                             live_done % 50 == 0 ? "Joe Blow" : "All",
                             "Topic " + std::to_string(live_done % 300), text));
  }
  // The counters count the live messages only: deleted entries have no
  // number and are no longer in any area's count.
  b.info.low = live_done > 0 ? 1 : 0;
  // Live numbers have no gaps, so the highest number equals the count; the cap of 32767 keeps the
  // cast from losing anything.
  b.info.high = static_cast<std::uint16_t>(live_done);
  b.info.active = static_cast<std::uint16_t>(live_done);
  // Looking up an area that got no live message yields 0, so small sizes still fill all 200
  // counts.
  for (int area = 1; area <= 200; ++area) b.info.area_counts[area] = live_in_area[area];
  return b;
}

}  // namespace sampleboard
