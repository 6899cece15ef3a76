// The packet read back after packing, end to end: a test-side PKZIP.EXE in
// the current directory (found before the companion one) packs the packet
// files and damages the packet on the way, or packs it soundly with another
// zip program. A damaged packet is kept aside under .BAD with a bell line,
// the pointers and received marks stay as written; a sound one is handed
// over as it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "boardwriter/board_writer.h"
#include "support/archiver_env.h"
#include "support/board_run.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

// The sysop's packing, then damage. The fake runs in the target directory.
std::string PackThen(const std::string& after) {
  std::string script(1, '"');  // appended: GCC 12 warns falsely on "\"" + std::string
  script += testsupport::BinPath("PKZIP.EXE");
  script += "\" \"$@\" || exit $?\n";
  return script + after;
}
// Damage to a packet file before the companion PKZIP packs it.
std::string Before(const std::string& damage) {
  return damage + "\n\"" + testsupport::BinPath("PKZIP.EXE") + "\" \"$@\"";
}
// Packs with Info-ZIP's zip, members stored, no extra fields: MESSAGES.DAT's
// data begins at byte 42 of the archive.
constexpr const char* kZipStored =
    "zip -q -0 -X -m DESKMAIL.QWK MESSAGES.DAT [0-9][0-9][0-9].NDX PERSONAL.NDX CONTROL.DAT";
// Five bytes of an index record: block number (MBF) and conference.
std::string OverwriteRecord(const std::string& file, const std::string& octal_bytes) {
  return "printf '" + octal_bytes + "' | dd of=" + file + " conv=notrunc 2>/dev/null";
}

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

  testsupport::ProgramResult Export(const std::string& fake_archiver_body) {
    testsupport::WriteScript(dir_ / "PKZIP.EXE", fake_archiver_body);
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
    std::string archiver;
    std::string fault;  // empty: the packet is sound
  };
  const Case cases[] = {
      {"companion PKZIP", PackThen(""), ""},
      {"stored by zip", kZipStored, ""},
      {"index entry at a text block",
       Before(OverwriteRecord("002.NDX", "\\000\\000\\040\\203\\002")),  // block 5
       "002.NDX: entry 1 at no message"},
      {"index entry at another area's message",
       Before(OverwriteRecord("002.NDX", "\\000\\000\\000\\202\\002")),  // block 2, area 1
       "002.NDX: entry 1 at another area's message"},
      {"personal entry at a message to all",
       Before(OverwriteRecord("PERSONAL.NDX", "\\000\\000\\000\\202\\001")),
       "PERSONAL.NDX: entry 1 at a message not to the user"},
      {"bad CRC",
       std::string(kZipStored) + "\n" +
           "printf Z | dd of=DESKMAIL.QWK bs=1 seek=242 conv=notrunc 2>/dev/null",
       "MESSAGES.DAT: CRC wrong"},
      {"member dropped", PackThen("zip -q -d DESKMAIL.QWK PERSONAL.NDX"), "PERSONAL.NDX missing"},
      {"MESSAGES.DAT cut", Before("truncate -s 640 MESSAGES.DAT"), "MESSAGES.DAT: not as written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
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
  fs::create_symlink("nowhere", out_dir() + "/DESKMAIL.B01");
  Write();
  Export(PackThen("zip -q -d DESKMAIL.QWK PERSONAL.NDX"));
  EXPECT_EQ(ReadFile(out_dir() + "/DESKMAIL.BAD"), "an earlier packet");
  EXPECT_TRUE(fs::is_symlink(out_dir() + "/DESKMAIL.B01"));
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
  Export(PackThen(""));
  EXPECT_TRUE(fs::is_regular_file(out_dir() + "/DESKMAIL.BAD"));
  EXPECT_NE(StatusAtCheckPause().find("Packet check failed: CONTROL.DAT lists no area for 201.NDX"),
            std::string::npos)
      << StatusAtCheckPause();
}

}  // namespace
