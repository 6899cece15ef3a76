/*
 * Starts each case from one small packet that passes, changes it and expects the exact text that
 * CheckPacket gives. A Packet holds what goes into the archive apart from what the export says it
 * wrote: a case that changes only one side makes the two disagree, and one that changes both gets
 * past the comparison to a check behind it. Check packs the members into a real archive on disk,
 * so the whole path from opening the file to comparing its contents is run.
 */
#include "export/packet_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "support/qwk_expect.h"
#include "support/run_program.h"
#include "support/zip_builder.h"

namespace exporter {
namespace {

using testsupport::NdxRecord;
using testsupport::QwkHeader;
using testsupport::QwkTextBlocks;

// A small packet as the export writes it: two messages, one to the user.
struct Packet {
  // File name to content. The map's keys are case-sensitive, so "Messages.Dat" can stand beside
  // "MESSAGES.DAT" and both go into the archive.
  std::map<std::string, std::string> members;
  PacketWritten written;
};

// Ten filler lines come before area_lines. Those begin with the number of areas less one, then
// give a number line and a name line for each area: "2" is followed by areas 0, 1 and 2.
std::string ControlText(const std::string& area_lines) {
  std::string head;
  for (int i = 0; i < 10; ++i) head += "line\r\n";
  return head + area_lines + "WELCOMEG\r\nNEWSG\r\n";
}

// Blocks are counted from 1: the filler block is 1, the first message has its header at 2 and its
// text at 3, the second its header at 4 and its text at 5. The index records therefore point at 2
// and 4, and the personal one at 4, the message to Joe Blow.
Packet SoundPacket() {
  Packet p;
  const std::string messages =
      std::string(128, 'P') +
      QwkHeader({.to = "All", .from = "Sam", .blocks = 2, .conference = 1}) +
      QwkTextBlocks("One\xE3") +
      QwkHeader({.to = "Joe Blow", .from = "Sam", .blocks = 2, .conference = 2}) +
      QwkTextBlocks("Two\xE3");
  p.members = {
      {"MESSAGES.DAT", messages},
      {"001.NDX", NdxRecord(2, 1)},
      {"002.NDX", NdxRecord(4, 2)},
      {"PERSONAL.NDX", NdxRecord(4, 2)},
      {"CONTROL.DAT", ControlText("2\r\n0\r\n*-Empty-*\r\n1\r\nGeneral\r\n2\r\nChat\r\n")}};
  p.written.MessagesSize = messages.size();
  p.written.AreaRecords[1] = 1;
  p.written.AreaRecords[2] = 1;
  p.written.PersonalRecords = 1;
  // Taken from the member itself, so the two agree until a case changes one of them.
  p.written.ControlText = p.members["CONTROL.DAT"];
  p.written.UserKey = "JOE BLOW";
  return p;
}

// Members go into the archive in the map's name order, not in the order SoundPacket lists them.
std::string Check(const Packet& p) {
  std::vector<testsupport::ZipBuildMember> members;
  for (const auto& [name, data] : p.members) members.push_back({name, data});
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "DESKMAIL.QWK", testsupport::BuildZip(members).bytes);
  return CheckPacket(dir / "DESKMAIL.QWK", p.written);
}

// A field of the header block at byte 128 * (block - 1) + at.
void Overwrite(Packet& p, int block, std::size_t at, const std::string& bytes) {
  // Replaces as many bytes as it puts in, so the file keeps its size and later blocks stay in
  // place. Block 4 at 116 is byte 128 * 3 + 116 = 500, the start of the second message's block
  // count.
  p.members["MESSAGES.DAT"].replace(128 * static_cast<std::size_t>(block - 1) + at, bytes.size(),
                                    bytes);
}

TEST(PacketCheckTest, FirstFaultNamed) {
  struct Case {
    const char* what;
    std::function<void(Packet&)> change;
    std::string fault;
  };
  const Case cases[] = {
      {"sound", [](Packet&) {}, ""},
      {"names in another case",
       [](Packet& p) {
         // Only the name changes: the content is copied before the old entry is erased.
         p.members["messages.dat"] = p.members["MESSAGES.DAT"];
         p.members.erase("MESSAGES.DAT");
       },
       ""},
      {"empty PERSONAL.NDX left out",
       [](Packet& p) {
         p.members.erase("PERSONAL.NDX");
         // The written count has to drop to 0 as well, since only a file written empty may be
         // absent.
         p.written.PersonalRecords = 0;
       },
       ""},
      {"archive without members", [](Packet& p) { p.members.clear(); }, "MESSAGES.DAT missing"},
      {"member twice", [](Packet& p) { p.members["Messages.Dat"] = p.members["MESSAGES.DAT"]; },
       "MESSAGES.DAT twice in the archive"},
      {"index file missing", [](Packet& p) { p.members.erase("002.NDX"); }, "002.NDX missing"},
      {"index file larger than written", [](Packet& p) { p.members["001.NDX"] += NdxRecord(4, 1); },
       "001.NDX: larger than written"},
      {"index file shorter than written", [](Packet& p) { p.members["001.NDX"].pop_back(); },
       "001.NDX: not as written"},
      {"not whole blocks",
       [](Packet& p) {
         p.members["MESSAGES.DAT"] += 'x';
         // Raised together with the member, so both sizes are 641 and the fault found is the odd
         // byte, not a difference in size.
         ++p.written.MessagesSize;
       },
       "MESSAGES.DAT: not whole blocks"},
      {"no block count", [](Packet& p) { Overwrite(p, 4, 116, "x     "); },
       "MESSAGES.DAT: block 4 is no message header"},
      {"no active mark", [](Packet& p) { Overwrite(p, 2, 122, " "); },
       "MESSAGES.DAT: block 2 is no message header"},
      {"last message past the end", [](Packet& p) { Overwrite(p, 4, 116, "3     "); },
       "MESSAGES.DAT: last message cut short"},
      {"entry at a text block", [](Packet& p) { p.members["001.NDX"] = NdxRecord(3, 1); },
       "001.NDX: entry 1 at no message"},
      {"entry with a fraction",
       [](Packet& p) { p.members["001.NDX"] = std::string("\0\0\x40\x81\x01", 5); },
       "001.NDX: entry 1 at no message"},
      {"entry of another conference", [](Packet& p) { p.members["001.NDX"] = NdxRecord(2, 2); },
       "001.NDX: entry 1 at another area's message"},
      {"header of another conference", [](Packet& p) { p.members["002.NDX"] = NdxRecord(2, 2); },
       "002.NDX: entry 1 at another area's message"},
      {"personal entry not to the user",
       [](Packet& p) { p.members["PERSONAL.NDX"] = NdxRecord(2, 1); },
       "PERSONAL.NDX: entry 1 at a message not to the user"},
      {"control file changed", [](Packet& p) { p.members["CONTROL.DAT"][0] = 'X'; },
       "CONTROL.DAT: not as written"},
      {"area not listed",
       [](Packet& p) {
         // Both sides get the same text, so the file is as written and the fault can only come
         // from reading its area lines, which stop at area 1 while 002.NDX has a record.
         p.written.ControlText = ControlText("1\r\n0\r\n*-Empty-*\r\n1\r\nGeneral\r\n");
         p.members["CONTROL.DAT"] = p.written.ControlText;
       },
       "CONTROL.DAT lists no area for 002.NDX"},
      {"area listed empty",
       [](Packet& p) {
         // Area 2 keeps its number line but bears the name of an empty area, which counts as not
         // listed.
         p.written.ControlText =
             ControlText("2\r\n0\r\n*-Empty-*\r\n1\r\nGeneral\r\n2\r\n*-Empty-*\r\n");
         p.members["CONTROL.DAT"] = p.written.ControlText;
       },
       "CONTROL.DAT lists no area for 002.NDX"},
      {"area lines cut short",
       [](Packet& p) {
         // The count line announces ten areas, but only one pair of lines comes before the closing
         // file names.
         p.written.ControlText = ControlText("9\r\n0\r\n*-Empty-*\r\n");
         p.members["CONTROL.DAT"] = p.written.ControlText;
       },
       "CONTROL.DAT: area lines damaged"},
      {"extended packet without TOREADER.EXT",
       [](Packet& p) {
         // DoorIdText stays empty, so the absence of DOOR.ID is no fault and TOREADER.EXT is the
         // one named.
         p.written.Extended = true;
         p.written.ToReaderText = "AREA 1 a\r\n";
       },
       "TOREADER.EXT missing"},
  };
  for (const Case& c : cases) {
    // A fresh packet for each case, so no change carries over to the next.
    Packet p = SoundPacket();
    c.change(p);
    EXPECT_EQ(Check(p), c.fault) << c.what;
  }
}

// The archive itself fails here, before any member can be looked at: once by its content, once
// because the file does not exist.
TEST(PacketCheckTest, NoArchiveAtAll) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "DESKMAIL.QWK", "not a zip archive, long enough to be looked at");
  EXPECT_EQ(CheckPacket(dir / "DESKMAIL.QWK", SoundPacket().written),
            "archive: no end of central directory");
  EXPECT_EQ(CheckPacket(dir / "MISSING.QWK", SoundPacket().written), "archive: cannot be opened");
}

}  // namespace
}  // namespace exporter
