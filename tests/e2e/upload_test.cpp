// The import of packets that users upload (support/import_fixture.h): the
// uploader named on the command line, his rights in each area, his name or
// handle on every reply; the base's limits and /MAX:, checked before the
// first posting; netmail replies without a NET> line sent back to the
// message they answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/import_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MessageSpec;
using testsupport::QwkLines;
using testsupport::ReadFile;
using testsupport::ReplySpec;

// Each flag is one bit of a flag byte. The uploader holds only kFlagA, so an area that demands
// kFlagB refuses him, and so does one that bars holders of kFlagA.
constexpr std::uint8_t kFlagA = 0x01, kFlagB = 0x02;

// Each area bars the uploader (level 100, flag A of byte 1, handle "Blue
// Jay") by one rule, but for the first three and the public-only one.
enum Area : std::uint16_t {
  // The values run on from 1 to 13 and serve both as area numbers on the board and as conference
  // numbers in the packets, so a new area must be added here and in SetUp.
  kGeneral = 1,
  kHandles,
  kAliases,
  kReadLevel,
  kReadFlags,
  kReadNotFlags,
  kWriteLevel,
  kWriteFlags,
  kWriteNotFlags,
  kReadOnly,
  kPublicOnly,
  kSysopNetmail,
  kNetmail,
};
using testsupport::kBaseFiles;

MessageSpec Posted(int area, int number, std::string text, std::string from = "Joe Blow") {
  return testsupport::PostedReply(area, number, std::move(text), std::move(from));
}

// A netmail reply from the board's address, 2:280/4, to the destination.
MessageSpec Netmail(int number, std::string text, testsupport::NetAddressSpec to) {
  // Starts from a plain posting by Joe Blow and overrides what netmail adds, so the sender and
  // text follow the same rules as in the other areas.
  MessageSpec m = Posted(kNetmail, number, std::move(text));
  m.to = "Far Sysop";
  // Message 2 is the one from Far Sysop that SetUp puts in the netmail area; both expected
  // netmails answer it.
  m.reply_to = 2;
  m.attributes = 0x46;
  m.orig_zone = 2;
  m.orig_net = 280;
  m.orig_node = 4;
  m.dest_zone = static_cast<std::uint8_t>(to.zone);
  m.dest_net = to.net;
  m.dest_node = to.node;
  return m;
}

// One board serves all the tests. SetUp only fills board_; a test may still change it, the highest
// number for instance, until it calls WriteBoard, and then packs its replies with MakePacket and
// runs Import. The helpers compare the base's files byte for byte, for runs that must post
// nothing.
class UploadTest : public testsupport::ImportFixture {
 protected:
  void SetUp() override {
    auto& b = board_;
    b.config.net_addresses[0] = {2, 280, 4, 0};
    // Dead Man has a record marked deleted, so a lookup that went by the name alone would accept
    // him. Joe Blow carries kFlagA in the first of his four flag bytes.
    b.users = {{.name = "Sam Sysop", .security = 1000},
               {.name = "Dead Man", .deleted = true},
               {.name = "Joe Blow", .handle = "Blue Jay", .flags = {kFlagA, 0, 0, 0}}};
    // Levels of 200 stand above the uploader's 100. The first test shows what the option bits do:
    // in Handles (0x20) a reply goes out under the handle whatever name it bears, while in Aliases
    // (0x08) the uploader may choose between his name and his handle.
    b.areas = {
        {.number = kGeneral, .name = "General"},
        {.number = kHandles, .name = "Handles", .options = 0x20},
        {.number = kAliases, .name = "Aliases", .options = 0x08},
        {.number = kReadLevel, .name = "Sysops", .read_security = 200},
        {.number = kReadFlags, .name = "Club B", .read_flags = {kFlagB, 0, 0, 0}},
        {.number = kReadNotFlags, .name = "Not A", .read_not_flags = {kFlagA, 0, 0, 0}},
        {.number = kWriteLevel, .name = "News", .write_security = 200},
        {.number = kWriteFlags, .name = "Club B Talk", .write_flags = {kFlagB, 0, 0, 0}},
        {.number = kWriteNotFlags, .name = "Quiet A", .write_not_flags = {kFlagA, 0, 0, 0}},
        {.number = kReadOnly, .name = "Rules", .privacy = 3},
        {.number = kPublicOnly, .name = "Public", .privacy = 2},
        {.number = kSysopNetmail, .name = "Sysop Net", .kind = 1, .write_security = 200},
        {.number = kNetmail, .name = "Netmail", .kind = 1},
    };
    // Two messages stand in the base, so the first reply posted becomes number 3. Message 2
    // carries the origin 2:280/4, the address a netmail reply falls back on when it has no NET>
    // line.
    b.messages = {{.area = kGeneral, .number = 1, .text = "Welcome\r"},
                  {.area = kNetmail,
                   .number = 2,
                   .from = "Far Sysop",
                   .orig_net = 280,
                   .orig_node = 4,
                   .orig_zone = 2,
                   .text = "Hello from afar\r"}};
    // The highest number is left unset and is then counted from the messages, which gives 2 here;
    // tests of the number limit set it themselves.
    b.info.low = 1;
  }

  // The contents come in the order of kBaseFiles. ExpectUnchanged pairs them with the names by
  // index, and the limits test picks out entry 3, so that order matters.
  std::vector<std::string> Before() const {
    std::vector<std::string> files;
    for (const char* f : kBaseFiles) files.push_back(ReadFile(dir_ / f));
    return files;
  }
  // A run that posts nothing must not create NETMAIL.BBS either; the board starts without one.
  void ExpectUnchanged(const std::vector<std::string>& before, const std::string& what) {
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(ReadFile(dir_ / kBaseFiles[i]), before[i]) << what << " " << kBaseFiles[i];
    EXPECT_FALSE(fs::exists(dir_ / "NETMAIL.BBS")) << what;
  }
  // Looks for a part of the text, so a caller can leave off the end of a line whose figures don't
  // matter to it.
  static bool Has(const std::string& lines, const std::string& line) {
    return lines.find(line) != std::string::npos;
  }
};

// All cases travel in one packet, which also shows that a refused reply neither stops the ones
// after it nor uses up a message number.
TEST_F(UploadTest, PostedAsTheUploaderOnlyWhereHeMayWrite) {
  WriteBoard();
  struct Case {
    ReplySpec reply;
    const char* posted_from;  // null: refused with the line
    const char* line;
  };
  // A name that is neither the uploader's own nor, where allowed, his handle is replaced, not
  // refused: SAM SYSOP in Aliases comes out as Joe Blow. Case is ignored in the match, and the
  // spelling of the user file is what gets posted: "blue jay" becomes "Blue Jay". Status ' ' marks
  // a public reply, '*' and '+' private ones.
  const Case cases[] = {
      {{.from = "SAM SYSOP", .conference = kGeneral, .text = "forged sysop"}, "Joe Blow", ""},
      {{.from = "MARY SMITH", .conference = kGeneral, .text = "forged user"}, "Joe Blow", ""},
      {{.from = "", .conference = kGeneral, .text = "no name"}, "Joe Blow", ""},
      {{.from = "JOE BLOW", .conference = kHandles, .text = "forced"}, "Blue Jay", ""},
      {{.from = "blue jay", .conference = kAliases, .text = "alias"}, "Blue Jay", ""},
      {{.from = "JOE BLOW", .conference = kAliases, .text = "own name"}, "Joe Blow", ""},
      {{.from = "SAM SYSOP", .conference = kAliases, .text = "other"}, "Joe Blow", ""},
      {{.status = ' ', .conference = kPublicOnly, .text = "public"}, "Joe Blow", ""},
      {{.conference = kReadLevel, .text = "x"},
       nullptr,
       "Reply to Sysops not posted: level too low to read"},
      {{.conference = kReadFlags, .text = "x"},
       nullptr,
       "Reply to Club B not posted: flags missing to read"},
      {{.conference = kReadNotFlags, .text = "x"},
       nullptr,
       "Reply to Not A not posted: a flag bars reading"},
      {{.conference = kWriteLevel, .text = "x"},
       nullptr,
       "Reply to News not posted: level too low to write"},
      {{.conference = kWriteFlags, .text = "x"},
       nullptr,
       "Reply to Club B Talk not posted: flags missing to write"},
      {{.conference = kWriteNotFlags, .text = "x"},
       nullptr,
       "Reply to Quiet A not posted: a flag bars writing"},
      {{.conference = kReadOnly, .text = "x"},
       nullptr,
       "Reply to Rules not posted: area is read only"},
      {{.status = '*', .conference = kPublicOnly, .text = "x"},
       nullptr,
       "Reply to Public not posted: private reply, public area"},
      {{.status = '+', .conference = kPublicOnly, .text = "x"},
       nullptr,
       "Reply to Public not posted: private reply, public area"},
      {{.conference = kSysopNetmail, .text = QwkLines({"NET> 1:2/3", "x"})},
       nullptr,
       "Reply to Sysop Net not posted: level too low to write"},
  };
  std::vector<ReplySpec> replies;
  for (const Case& c : cases) replies.push_back(c.reply);
  MakePacket("NORTHBBS", replies);
  // The last two words name the uploader. Their odd case must not keep him from being found.
  const auto r = Import({"/R", "/F:NORTHBBS", "/K", "joe", "BLOW"});
  ASSERT_EQ(r.exit_code, 0) << r.output;

  std::vector<MessageSpec> posted;
  std::vector<std::string> lines;
  // Goes up only for replies that are posted: the eight accepted ones take 3 to 10, and the ten
  // refused ones leave no gap.
  int number = 3;
  for (const Case& c : cases) {
    if (c.posted_from != nullptr) {
      posted.push_back(Posted(c.reply.conference, number++, c.reply.text, c.posted_from));
    } else {
      lines.emplace_back(c.line);
    }
  }
  // Comes once for the whole packet, after the ten refusals, however many replies were refused.
  lines.emplace_back("NORTHBBS.REP kept: not every reply in it was posted");
  ExpectBase(posted);
  EXPECT_EQ(LinesBeforePauses(2500), lines);
  // The only netmail reply in the packet is the one refused for its level, so nothing may be
  // queued.
  EXPECT_FALSE(fs::exists(dir_ / "NETMAIL.BBS"));
  EXPECT_FALSE(fs::exists(dir_ / "DM.WRK"));
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));
}

TEST_F(UploadTest, UnknownOrDeletedUploaderPostsNothing) {
  WriteBoard();
  // Taken once for both cases: neither may change the base, so the second is still measured
  // against the board as first written.
  const std::vector<std::string> before = Before();
  const struct {
    std::vector<std::string> name;
    const char* line;
  } cases[] = {{{"Mary", "Smith"}, "Mary Smith not found in user file: no reply posted"},
               {{"DEAD", "MAN"}, "Dead Man not found in user file: no reply posted"}};
  for (const auto& c : cases) {
    MakePacket("NORTHBBS", {{.conference = kGeneral, .text = "hello"}});
    std::vector<std::string> words = {"/R", "/F:NORTHBBS", "/K"};
    words.insert(words.end(), c.name.begin(), c.name.end());
    const auto r = Import(words);
    // A refused upload is an orderly run and ends with 0; only the lines and the kept packet tell
    // that nothing was posted.
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ExpectUnchanged(before, c.line);
    EXPECT_EQ(
        LinesBeforePauses(2500),
        (std::vector<std::string>{c.line, "NORTHBBS.REP kept: not every reply in it was posted"}));
    EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP")) << c.line;
    EXPECT_FALSE(fs::exists(dir_ / "DM.WRK")) << c.line;
    // The lines are compared as a full list, so the next case must not find this run's among them.
    fs::remove(log_);
  }
}

// The packet is judged as a whole. Where one of two replies would still fit, neither is posted, so
// the user never has half a packet on the board.
TEST_F(UploadTest, PacketTheBaseCannotTakePostsNothing) {
  const std::string kTooFull = "Message base too full for NORTHBBS.REP: no reply posted";
  struct Case {
    const char* name;
    std::optional<std::uint16_t> high;           // HighMsgNumber
    std::optional<std::uintmax_t> text_records;  // MSGTXT.BBS made this long
    std::size_t replies;
    std::vector<std::string> options;
    // An empty list also selects the branch below that expects the packet to be gone.
    std::vector<std::string> lines;  // before the pauses; none: every reply posted
  };
  // Each "hi" needs one text record and one number. From 65535 records one reply makes 65536,
  // which just fits, and two would make 65537. From number 32766 one reply takes 32767, and two
  // would need 32768. A board already at 40000 has no room for even one. With /MAX:3 three replies
  // pass, with /max:2 they don't, so the limit itself is allowed and the option's case is ignored.
  const Case cases[] = {
      {"text records to 65,535", {}, 65535, 1, {}, {}},
      {"text records past 65,535",
       {},
       65535,
       2,
       {},
       {"Base full (#2 of 32767, 65535 of 65536 text records): needs packing"}},
      {"numbers to 32,767", 32766, {}, 1, {}, {}},
      {"numbers past 32,767",
       32766,
       {},
       2,
       {},
       {"Base full (#32766 of 32767, 2 of 65536 text records): needs packing"}},
      {"numbers above 32,767",
       40000,
       {},
       1,
       {},
       {"Base full (#40000 of 32767, 2 of 65536 text records): needs packing"}},
      {"/MAX: reached", {}, {}, 3, {"/MAX:3"}, {}},
      {"/MAX: passed",
       {},
       {},
       3,
       {"/max:2"},
       {"NORTHBBS.REP holds more than 2 replies: no reply posted"}},
      {"/MAX: without a number is ignored", {}, {}, 3, {"/MAX:x"}, {}},
  };
  const testsupport::BoardSpec plain = board_;
  for (const Case& c : cases) {
    // Undoes the highest number set by the case before.
    board_ = plain;
    board_.info.high = c.high;
    WriteBoard();
    // Has to follow WriteBoard, which creates the file, and precede Before, so that the enlarged
    // file is what the run is compared with. The added bytes read as zeros; 65535 records of 256
    // bytes make 16,776,960.
    if (c.text_records) fs::resize_file(dir_ / "MSGTXT.BBS", *c.text_records * 256);
    const std::vector<std::string> before = Before();
    MakePacket("NORTHBBS",
               std::vector<ReplySpec>(c.replies, {.conference = kGeneral, .text = "hi"}));
    std::vector<std::string> words = {"/R", "/F:NORTHBBS", "/K"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const auto r = Import(words);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.output;
    if (c.lines.empty()) {
      // Each posted reply adds one header record of 187 bytes, so three replies add 561.
      EXPECT_EQ(Before()[3].size(), before[3].size() + 187u * c.replies) << c.name;
      EXPECT_FALSE(fs::exists(dir_ / "NORTHBBS.REP")) << c.name;
    } else {
      ExpectUnchanged(before, c.name);
      std::vector<std::string> lines = c.lines;
      lines.emplace_back("NORTHBBS.REP kept: not every reply in it was posted");
      EXPECT_EQ(LinesBeforePauses(2500), lines) << c.name;
      // A full base is told in two ways: the "Base full" line stands before the pause, while the
      // status lines name the packet. For /MAX: the same line serves in both places.
      EXPECT_TRUE(Has(StatusLines(), c.lines[0].starts_with("Base") ? kTooFull : c.lines[0]))
          << c.name;
      EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP")) << c.name;
      EXPECT_FALSE(fs::exists(dir_ / "DM.WRK")) << c.name;
      fs::remove(dir_ / "NORTHBBS.REP");
    }
    fs::remove(log_);
  }
}

TEST_F(UploadTest, LastNumberIsThirtyTwoSevenSixtySeven) {
  board_.info.high = 32766;
  WriteBoard();
  MakePacket("NORTHBBS", {{.conference = kGeneral, .text = "last"}});
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS"}).exit_code, 0);
  board_.info.high.reset();  // counted from the messages: 32767
  ExpectBase({Posted(kGeneral, 32767, "last")});
  // The next packet finds the numbers used up.
  MakePacket("NORTHBBS", {{.conference = kGeneral, .text = "one more"}});
  // Taken after the first import, so it already holds message 32767, and the second run must leave
  // that in place too.
  const std::vector<std::string> before = Before();
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS", "/K"}).exit_code, 0);
  ExpectUnchanged(before, "after 32767");
  // The text record count that follows in the line is left open.
  EXPECT_TRUE(Has(StatusLines(), "Base full (#32767 of 32767")) << StatusLines();
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));
}

// A packet run again near the base's limit, a reply added to it since (or
// the rest of a run that stopped): the replies the journal has as posted need
// no room, so the new one takes the last number and the others are passed
// over. Without the journal's look the base would count three replies short.
TEST_F(UploadTest, RepliesPostedBeforeNeedNoRoomInTheBase) {
  // Leaves three numbers, 32765 to 32767. The first run takes two of them, so the second packet,
  // with three replies, fits only if the two old ones are not counted again.
  board_.info.high = 32764;
  WriteBoard();
  const ReplySpec one = {.conference = kGeneral, .text = "one"};
  const ReplySpec two = {.conference = kGeneral, .text = "two"};
  MakePacket("NORTHBBS", {one, two});
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS"}).exit_code, 0);
  // The same two specs are used again, so those replies are identical to the ones posted before.
  MakePacket("NORTHBBS", {one, two, {.conference = kGeneral, .text = "three"}});
  // The check-only run judges it the same way, and changes nothing.
  const std::vector<std::string> before = Before();
  // Without this the status lines checked next could come from the first import.
  fs::remove(log_);
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS", "/V"}).exit_code, 0);
  EXPECT_FALSE(Has(StatusLines(), "too full")) << StatusLines();
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(ReadFile(dir_ / kBaseFiles[i]), before[i]) << "/V " << kBaseFiles[i];
  fs::remove(log_);
  ASSERT_EQ(Import({"/R", "/F:NORTHBBS", "/K"}).exit_code, 0);
  board_.info.high.reset();
  // Exactly three messages: "one" and "two" must not appear a second time under new numbers.
  ExpectBase({Posted(kGeneral, 32765, "one"), Posted(kGeneral, 32766, "two"),
              Posted(kGeneral, 32767, "three")});
  EXPECT_FALSE(Has(StatusLines(), "too full")) << StatusLines();
  EXPECT_TRUE(Has(StatusLines(), "2 replies were posted before: passed over")) << StatusLines();
  // Replies passed over count as dealt with, so they don't cause the packet to be kept.
  EXPECT_FALSE(fs::exists(dir_ / "NORTHBBS.REP"));
}

TEST_F(UploadTest, NetmailWithoutNetLineGoesBackToTheMessageItAnswers) {
  WriteBoard();
  // Only the first and last replies can be addressed. The three between them name a message that
  // doesn't exist, name none, or name one outside the netmail area.
  MakePacket("NORTHBBS",
             {{.to = "FAR SYSOP", .reference = "2", .conference = kNetmail, .text = "Thanks"},
              {.to = "NOBODY", .reference = "7", .conference = kNetmail, .text = "Lost"},
              {.to = "NOBODY", .conference = kNetmail, .text = "No reference"},
              // Message 1 is in another area.
              {.to = "NOBODY", .reference = "1", .conference = kNetmail, .text = "Elsewhere"},
              {.to = "FAR SYSOP",
               .reference = "2",
               .conference = kNetmail,
               .text = QwkLines({"NET> 1:2/3", "Routed"})}});
  const auto r = Import({"/R", "/F:NORTHBBS", "/K"});
  ASSERT_EQ(r.exit_code, 0) << r.output;

  const MessageSpec back = Netmail(3, "Thanks", {2, 280, 4});
  // A NET> line wins over the address of the message answered: this goes to 1:2/3, not 2:280/4,
  // yet stays linked to message 2. The line itself remains in the text. It takes number 4 because
  // the three refused replies before it use none.
  const MessageSpec routed = Netmail(4, "NET> 1:2/3\r\nRouted\r\n", {1, 2, 3});
  ExpectBase({back, routed});
  // The length is given because the zero bytes would otherwise end the string after its first
  // byte.
  EXPECT_EQ(ReadFile(dir_ / "NETMAIL.BBS"), std::string("\x02\x00\x03\x00", 4));
  const std::string line = "Reply to Netmail not posted: no NET> line, no message replied to";
  EXPECT_EQ(LinesBeforePauses(2500),
            (std::vector<std::string>{line, line, line,
                                      "NORTHBBS.REP kept: not every reply in it was posted"}));
  EXPECT_TRUE(fs::exists(dir_ / "NORTHBBS.REP"));
}

// The packet is read through once to measure it and again to post it, so damage is met twice but
// may be reported only once.
TEST_F(UploadTest, MeasuringThePacketFirstReportsDamageOnce) {
  const struct {
    const char* name;
    ReplySpec second;
    const char* line;
  } cases[] = {
      {"block count no number",
       {.block_count = "x", .text = "second"},
       "NORTHBBS.MSG is corrupt - processing aborted"},
      {"blocks past the end",
       {.block_count = "9", .text = "second"},
       "Error reading NORTHBBS.MSG - Packet is corrupt"},
  };
  for (const auto& c : cases) {
    // The first reply is posted in both cases, so the board is written anew for it to get number 3
    // again.
    WriteBoard();
    MakePacket("NORTHBBS", {{.conference = kGeneral, .text = "first"}, c.second});
    ASSERT_EQ(Import({"/R", "/F:NORTHBBS", "Joe", "Blow"}).exit_code, 0) << c.name;
    // Damage found while measuring must not hold back the sound reply in front of it.
    ExpectBase({Posted(kGeneral, 3, "first")});
    EXPECT_EQ(LinesBeforePauses(2500), std::vector<std::string>{c.line}) << c.name;
    fs::remove(log_);
  }
}

}  // namespace
