// The packet read back after packing, end to end: a test-side PKZIP.EXE in
// the current directory (found before the companion one) packs the packet
// files and damages the packet on the way, or packs it soundly with another
// zip program (Info-ZIP's, where the host has it). A damaged packet is kept aside under .BAD with a
// bell line, the pointers and received marks stay as written; a sound one is handed over as it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "boardwriter/board_writer.h"
#include "support/archiver_env.h"
#include "support/board_run.h"
#include "support/fake_program.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

using testsupport::FakeStep;
namespace fake = testsupport::fake;

// The sysop's packing, run by the fake in the target directory.
FakeStep Pack() {
  return fake::Run(testsupport::BinPath("PKZIP.EXE"), {fake::kAllArgs});
}
// Damage to a packet file before the companion PKZIP packs it.
std::vector<FakeStep> Before(FakeStep damage) {
  return {std::move(damage), Pack()};
}
// Five bytes of an index record: block number (MBF) and conference.
FakeStep OverwriteRecord(const std::string& file, const std::string& bytes) {
  return fake::Patch(file, 0, bytes);
}
// Packs with Info-ZIP's zip, members stored, no extra fields: MESSAGES.DAT's
// data begins at byte 42 of the archive. A shell script, so POSIX only.
constexpr const char* kZipStored =
    "zip -q -0 -X -m DESKMAIL.QWK MESSAGES.DAT [0-9][0-9][0-9].NDX PERSONAL.NDX CONTROL.DAT";

// A script packing with the companion PKZIP, then doing more.
std::string PackScriptThen(const std::string& after) {
  std::string script(1, '"');  // appended: GCC 12 warns falsely on "\"" + std::string
  script += testsupport::BinPath("PKZIP.EXE");
  script += "\" \"$@\" || exit $?\n";
  return script + after;
}

// The test-side PKZIP.EXE: a fake program, or a script of POSIX tools.
struct Packer {
  std::vector<FakeStep> fake;
  std::string script;  // used when there is no fake
};

class PacketCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(out_dir());
    board_.users = {{.name = "Sam Sysop", .security = 255},
                    {.name = "Joe Blow", .security = 50, .selection_words = {1, 2}}};
    board_.areas = {{.number = 1, .name = "General"}, {.number = 2, .name = "Chat"}};
    // Blocks of MESSAGES.DAT: 2 and 3 the first message, 4 and 5 the second,
    // 6 and 7 the third.
    board_.messages = {{.area = 1, .number = 1, .to = "All", .text = "One\r"},
                       {.area = 2, .number = 1, .to = "Joe Blow", .text = "Two\r"},
                       {.area = 2, .number = 2, .to = "Joe Blow", .text = "Three\r"}};
    board_.last_reads = {{.user = 0}, {.user = 1}};
  }

  std::string out_dir() const { return dir_ / "out"; }

  void Write() { testsupport::WriteBoard(board_, dir_.path() + "/"); }

  testsupport::ProgramResult Export(const Packer& packer) {
    if (packer.script.empty()) {
      testsupport::WriteFakeProgram(dir_ / "PKZIP.EXE", packer.fake);
    } else {
      testsupport::WriteScript(dir_ / "PKZIP.EXE", packer.script);
    }
    return testsupport::Run(
        testsupport::BoardRun(dir_.path(), out_dir(), log_, {"Joe", "Blow", "/D:Q:\\"}));
  }

  // The status window's lines at the pause the failed check makes; empty
  // when there is no such pause.
  std::string StatusAtCheckPause() {
    for (const auto& p : testsupport::ReadScreenLog(log_)) {
      if (p.head != "=== pause 2500") continue;
      std::string s;
      for (int row = 15; row <= 23; ++row) s += p.Text(row, 5, 75) + "\n";
      return s;
    }
    return {};
  }

  // Joe's pointers on the last messages of areas 1 and 2, his two messages
  // marked received: what every packed export writes, checked or not.
  void ExpectPointersAndMarksAsWritten(const std::string& headers_before) {
    std::string joe(400, '\0');
    joe[0] = 1;
    joe[2] = 2;
    EXPECT_EQ(ReadFile(dir_ / "LASTREAD.BBS").substr(400), joe);
    std::string headers = headers_before;
    for (std::size_t record : {1u, 2u}) headers[record * 187 + 24] |= 0x10;
    EXPECT_EQ(ReadFile(dir_ / "MSGHDR.BBS"), headers);
  }

  TempDir dir_;
  TempDir log_dir_;
  std::string log_ = log_dir_ / "screen.log";
  testsupport::BoardSpec board_;
};

TEST_F(PacketCheckTest, DamagedPacketIsKeptAsideAndSoundOneHandedOver) {
  struct Case {
    const char* what;
    Packer archiver;
    std::string fault;  // empty: the packet is sound
  };
  const Case cases[] = {
      {"companion PKZIP", {{Pack()}}, ""},
      {"stored by zip", {{}, kZipStored}, ""},
      {"index entry at a text block",
       {Before(OverwriteRecord("002.NDX", std::string("\0\0\x20\x83\x02", 5)))},  // block 5
       "002.NDX: entry 1 at no message"},
      {"index entry at another area's message",
       {Before(OverwriteRecord("002.NDX", std::string("\0\0\0\x82\x02", 5)))},  // block 2, area 1
       "002.NDX: entry 1 at another area's message"},
      {"personal entry at a message to all",
       {Before(OverwriteRecord("PERSONAL.NDX", std::string("\0\0\0\x82\x01", 5)))},
       "PERSONAL.NDX: entry 1 at a message not to the user"},
      {"bad CRC",
       {{},
        std::string(kZipStored) + "\n" +
            "printf Z | dd of=DESKMAIL.QWK bs=1 seek=242 conv=notrunc 2>/dev/null"},
       "MESSAGES.DAT: CRC wrong"},
      {"member dropped",
       {{}, PackScriptThen("zip -q -d DESKMAIL.QWK PERSONAL.NDX")},
       "PERSONAL.NDX missing"},
      {"MESSAGES.DAT cut",
       {Before(fake::Truncate("MESSAGES.DAT", 640))},
       "MESSAGES.DAT: not as written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Windows has no shell and no Info-ZIP: those cases are POSIX only.
    if (!c.archiver.script.empty() && !testsupport::kPosixHost) continue;
    fs::remove_all(out_dir());
    fs::create_directory(out_dir());
    fs::remove(log_);
    Write();
    const std::string headers_before = ReadFile(dir_ / "MSGHDR.BBS");
    const auto r = Export(c.archiver);
    ASSERT_GE(r.exit_code, 0) << r.output;
    const std::string status = StatusAtCheckPause();
    if (c.fault.empty()) {
      EXPECT_TRUE(fs::is_regular_file(out_dir() + "/DESKMAIL.QWK"));
      EXPECT_FALSE(fs::exists(out_dir() + "/DESKMAIL.BAD"));
      EXPECT_EQ(status, "");
    } else {
      EXPECT_FALSE(fs::exists(out_dir() + "/DESKMAIL.QWK"));
      EXPECT_TRUE(fs::is_regular_file(out_dir() + "/DESKMAIL.BAD"));
      EXPECT_NE(status.find("Packet check failed: " + c.fault), std::string::npos) << status;
      EXPECT_NE(status.find("Q:\\DESKMAIL.QWK kept as Q:\\DESKMAIL.BAD, not to be sent"),
                std::string::npos)
          << status;
    }
    ExpectPointersAndMarksAsWritten(headers_before);
  }
}

TEST_F(PacketCheckTest, TakenSetAsideNameIsPassedOver) {
  testsupport::WriteFile(out_dir() + "/DESKMAIL.BAD", "an earlier packet");
  // A dangling link in the way, or a directory where links cannot be made.
  std::error_code no_link;
  fs::create_symlink("nowhere", out_dir() + "/DESKMAIL.B01", no_link);
  if (no_link) fs::create_directory(out_dir() + "/DESKMAIL.B01");
  Write();
  Export({Before(fake::Truncate("MESSAGES.DAT", 640))});
  EXPECT_EQ(ReadFile(out_dir() + "/DESKMAIL.BAD"), "an earlier packet");
  EXPECT_TRUE(fs::is_symlink(out_dir() + "/DESKMAIL.B01") ||
              fs::is_directory(out_dir() + "/DESKMAIL.B01"));
  EXPECT_TRUE(fs::is_regular_file(out_dir() + "/DESKMAIL.B02"));
  EXPECT_FALSE(fs::exists(out_dir() + "/DESKMAIL.QWK"));
  EXPECT_NE(StatusAtCheckPause().find("kept as Q:\\DESKMAIL.B02"), std::string::npos);
}

// A header whose area is not the one its index entry names goes into the
// index file of the header's area, which CONTROL.DAT does not list: a reader
// would find messages of a conference it does not know.
TEST_F(PacketCheckTest, IndexFileOfAnUnlistedConferenceFailsTheCheck) {
  board_.messages[0].area = 201;
  board_.messages[0].index_area = 1;
  Write();
  Export({{Pack()}});
  EXPECT_TRUE(fs::is_regular_file(out_dir() + "/DESKMAIL.BAD"));
  EXPECT_NE(StatusAtCheckPause().find("Packet check failed: CONTROL.DAT lists no area for 201.NDX"),
            std::string::npos)
      << StatusAtCheckPause();
}

}  // namespace
