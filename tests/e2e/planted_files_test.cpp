// Entries planted by someone who may put files into the directories the
// program works in: links in the packet files' places, a dangling older
// packet name, a work directory that is a link, archivers of the right name
// in the current and the target directory. Each is run end to end on a
// board from the test-side writer; what the plant points at stays byte for
// byte, and the real archiver is the one run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/import_run.h"
#include "support/reply_packet.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr uid_t kOtherUser = 65534;
using testsupport::kBaseFiles;

// A board in the current directory with one message for Joe Blow, a target
// directory on drive Q for his packet, a reply packet of his, and a directory
// outside both whose files a plant points at.
struct Sandbox {
  TempDir dir;
  TempDir log_dir;
  std::string log = log_dir / "screen.log";
  std::string out = dir / "out";
  std::string outside = dir / "outside";
  std::string ran_mark = dir / "planted-ran";

  Sandbox() {
    testsupport::BoardSpec b;
    b.users = {{.name = "Joe Blow", .selection_words = {1}}};
    b.areas = {{.number = 1, .name = "General"}};
    b.messages = {{.area = 1, .number = 1, .to = "Joe Blow", .text = "Hello\r"}};
    testsupport::WriteBoard(b, dir.path() + "/");
    fs::create_directory(out);
    fs::create_directory(outside);
    WriteFile(outside + "/victim", "precious");
    WriteFile(outside + "/NORTHBBS.MSG", "another reply file");
    WriteFile(dir / "NORTHBBS.MSG", testsupport::ReplyFileBytes({{.text = "posted"}}));
    const auto r = testsupport::Run({testsupport::BinPath("PKZIP.EXE"),
                                     {"-m", "NORTHBBS.REP", "NORTHBBS.MSG"},
                                     {},
                                     {},
                                     dir.path(),
                                     ""});
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }

  testsupport::ProgramResult Deskmail(std::vector<std::string> words) const {
    return testsupport::Run({testsupport::BinPath("deskmail"),
                             std::move(words),
                             {{"RA", dir.path()},
                              {"DESKMAIL_DRIVE_Q", out},
                              {"DESKMAIL_NOPAUSE", "1"},
                              {"DESKMAIL_SCREEN", "none"},
                              {"DESKMAIL_SCREEN_LOG", log}},
                             {},
                             dir.path(),
                             ""});
  }
  testsupport::ProgramResult Export() const { return Deskmail({"Joe", "Blow", "/D:Q:\\"}); }
  testsupport::ProgramResult Import() const { return Deskmail({"/R", "/F:NORTHBBS"}); }

  // Every console line the run showed in the status window, its rows joined
  // so that a wrapped line reads whole.
  std::string StatusLines() const {
    std::string s;
    for (const auto& p : testsupport::ReadScreenLog(log)) {
      for (int row = 15; row <= 23; ++row) s += p.Text(row, 5, 75);
    }
    return s;
  }
  bool Showed(const std::string& text) const {
    for (const auto& p : testsupport::ReadScreenLog(log)) {
      for (int row = 1; row <= 25; ++row) {
        if (p.Text(row).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  bool ReplyPosted() const {
    return ReadFile(dir / "MSGTXT.BBS").find("posted") != std::string::npos;
  }
  std::string PlantedScript() const { return "#!/bin/sh\ntouch '" + ran_mark + "'\nexit 0\n"; }
};

void Link(const std::string& target, const std::string& name) {
  ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0) << name;
}

void Plant(const std::string& path, const std::string& bytes, mode_t mode, bool foreign = false) {
  WriteFile(path, bytes);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  if (foreign) {
    ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
  }
}

TEST(PlantedFilesTest, NothingPlantedRedirectsAWriteOrRunsAProgram) {
  enum class Run { kExport, kImport };
  enum class Outcome {
    kNoPacket,        // reported, the plant left alone, no packet
    kPacketBuilt,     // the real packer ran
    kWorkDirRefused,  // "Could not open", nothing erased, nothing posted
    kReplyPosted,     // the real unpacker ran
  };
  struct Case {
    std::string what;
    Run run;
    std::function<void(const Sandbox&)> plant;
    Outcome outcome;
    bool needs_root = false;  // only root may hand a file to another user
  };
  std::vector<Case> cases;
  for (const char* name : {"MESSAGES.DAT", "messages.dat", "CONTROL.DAT", "control.dat",
                           "PERSONAL.NDX", "personal.ndx", "001.NDX", "001.ndx"}) {
    cases.push_back({std::string("link named ") + name, Run::kExport,
                     [name](const Sandbox& s) { Link(s.outside + "/victim", s.out + "/" + name); },
                     Outcome::kNoPacket});
  }
  cases.push_back({"dangling link named MESSAGES.DAT", Run::kExport,
                   [](const Sandbox& s) { Link(s.outside + "/new", s.out + "/MESSAGES.DAT"); },
                   Outcome::kNoPacket});
  cases.push_back({"dangling older packet name", Run::kExport,
                   [](const Sandbox& s) {
                     WriteFile(s.out + "/DESKMAIL.QWK", "older packet");
                     Link(s.outside + "/new", s.out + "/DESKMAIL.QW1");
                   },
                   Outcome::kPacketBuilt});
  cases.push_back({"executable packer in the target", Run::kExport,
                   [](const Sandbox& s) { Plant(s.out + "/PKZIP.EXE", s.PlantedScript(), 0755); },
                   Outcome::kPacketBuilt});
  cases.push_back({"non-executable packer in the target", Run::kExport,
                   [](const Sandbox& s) { Plant(s.out + "/pkzip.exe", s.PlantedScript(), 0644); },
                   Outcome::kPacketBuilt});
  cases.push_back(
      {"another user's packer in the current directory", Run::kExport,
       [](const Sandbox& s) { Plant(s.dir / "pkzip.exe", s.PlantedScript(), 0755, true); },
       Outcome::kPacketBuilt, true});
  cases.push_back({"world-writable packer in the current directory", Run::kExport,
                   [](const Sandbox& s) { Plant(s.dir / "PKZIP.EXE", s.PlantedScript(), 0777); },
                   Outcome::kPacketBuilt});
  for (const char* name : {"DM.WRK", "dm.wrk"}) {
    cases.push_back({std::string("work directory ") + name + " a link to a directory", Run::kImport,
                     [name](const Sandbox& s) { Link(s.outside, s.dir / name); },
                     Outcome::kWorkDirRefused});
  }
  cases.push_back(
      {"another user's unpacker in the current directory", Run::kImport,
       [](const Sandbox& s) { Plant(s.dir / "pkunzip.exe", s.PlantedScript(), 0755, true); },
       Outcome::kReplyPosted, true});
  cases.push_back({"group-writable unpacker in the current directory", Run::kImport,
                   [](const Sandbox& s) { Plant(s.dir / "pkunzip.exe", s.PlantedScript(), 0775); },
                   Outcome::kReplyPosted});
  cases.push_back({"non-executable unpacker in the current directory", Run::kImport,
                   [](const Sandbox& s) { Plant(s.dir / "PKUNZIP.EXE", s.PlantedScript(), 0644); },
                   Outcome::kReplyPosted});

  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    SCOPED_TRACE(c.what);
    const Sandbox s;
    std::vector<std::string> base_before;
    for (const char* f : kBaseFiles) base_before.push_back(ReadFile(s.dir / f));
    c.plant(s);
    const auto r = c.run == Run::kExport ? s.Export() : s.Import();
    EXPECT_EQ(r.exit_code, 0) << r.output;

    // What a plant points at stays as it was, and no planted program ran.
    EXPECT_EQ(ReadFile(s.outside + "/victim"), "precious");
    EXPECT_EQ(ReadFile(s.outside + "/NORTHBBS.MSG"), "another reply file");
    EXPECT_FALSE(fs::exists(s.outside + "/new"));
    EXPECT_FALSE(fs::exists(s.ran_mark));
    const std::string status = s.StatusLines();
    switch (c.outcome) {
      case Outcome::kNoPacket:
        EXPECT_FALSE(fs::exists(s.out + "/DESKMAIL.QWK"));
        EXPECT_NE(status.find("is not a plain file: no packet built"), std::string::npos) << status;
        for (const auto& e : fs::directory_iterator(s.out)) EXPECT_TRUE(e.is_symlink()) << e;
        break;
      case Outcome::kPacketBuilt:
        EXPECT_TRUE(fs::is_regular_file(s.out + "/DESKMAIL.QWK")) << status;
        break;
      case Outcome::kWorkDirRefused:
        EXPECT_TRUE(s.Showed("Could not open " + s.dir.path() + "\\DM.WRK\\NORTHBBS"));
        EXPECT_TRUE(fs::is_symlink(
            s.dir / (c.what.find("dm.wrk") != std::string::npos ? "dm.wrk" : "DM.WRK")));
        for (std::size_t i = 0; i < base_before.size(); ++i)
          EXPECT_EQ(ReadFile(s.dir / kBaseFiles[i]), base_before[i]) << kBaseFiles[i];
        break;
      case Outcome::kReplyPosted:
        EXPECT_TRUE(s.ReplyPosted()) << status;
        break;
    }
    if (c.what == "dangling older packet name") {
      EXPECT_TRUE(fs::is_symlink(s.out + "/DESKMAIL.QW1"));
      EXPECT_EQ(ReadFile(s.out + "/DESKMAIL.QW2"), "older packet");
    }
    if (c.what.find("current directory") != std::string::npos) {
      EXPECT_NE(status.find(" passed over: "), std::string::npos) << status;
    }
  }
}

}  // namespace
