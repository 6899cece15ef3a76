// The run report end to end: the built program under libfaketime at a fixed
// time, DESKMAIL_REPORT naming a file in a directory of its own (an old
// report already in its place), every kind of run's report read back with a
// JSON parser and compared with a table of the fields that run must give.
#include "support/run_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "boardwriter/board_writer.h"
#include "support/archiver_env.h"
#include "support/fake_program.h"
#include "support/import_run.h"
#include "support/run_program.h"
#include "support/screen_log.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::ProgramResult;
using testsupport::TempDir;

constexpr const char* kClock = "1993-03-07 14:05:00";

// The CRC-32 of zip archives, bit by bit: the test's own, not the program's.
std::string Crc32Hex(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", ~crc);
  return hex;
}

// One run: a board in dir (RA), the packet directory out (drive Q:), the
// report in a directory of its own.
struct Sandbox {
  TempDir dir;
  TempDir out;
  TempDir report_dir;
  TempDir log_dir;
  testsupport::BoardSpec board;
  std::string Report() const { return report_dir / "run.json"; }
  std::string Log() const { return log_dir / "screen.log"; }

  Sandbox() {
    board.config.board_name = "North BBS";
    board.users = {{.name = "Sam Sysop", .security = 255},
                   {.name = "Joe Blow", .security = 50, .selection_words = {1}}};
    board.areas = {{.number = 1, .name = "General"}};
    board.messages = {{.area = 1, .number = 1, .to = "All", .text = "One\r"},
                      {.area = 1, .number = 2, .to = "All", .text = "Two\r"}};
    board.last_reads = {{.user = 0}, {.user = 1}};
  }

  void Write() const { testsupport::WriteBoard(board, dir.path() + "/"); }

  ProgramResult Run(const std::vector<std::string>& words,
                    std::vector<std::pair<std::string, std::string>> env = {},
                    std::vector<std::string> unset_env = {}) const {
    std::vector<std::pair<std::string, std::string>> all_env = {{"RA", dir.path()},
                                                                {"DESKMAIL_DRIVE_Q", out.path()},
                                                                {"DESKMAIL_NOPAUSE", "1"},
                                                                {"DESKMAIL_SCREEN", "none"},
                                                                {"DESKMAIL_SCREEN_LOG", Log()},
                                                                {"DESKMAIL_REPORT", Report()}};
    all_env.insert(all_env.end(), env.begin(), env.end());
    return testsupport::Run(testsupport::AtTime(
        kClock, {testsupport::BinPath("deskmail"), words, all_env, unset_env, dir.path(), ""}));
  }
};

constexpr int kEndedBySignal = 1000;  // any exit but 0: the run ended by the signal

struct ReportCase {
  const char* name;
  std::function<void(Sandbox&)> prepare;  // the board is written after it
  std::vector<std::string> words;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset_env;
  int exit_code;
  const char* run_fields;   // the run level (entry, board set-up, ends) fills these
  const char* part_fields;  // the export's or the import's own part fills these
  std::function<void(const json&, const ProgramResult&, const Sandbox&)> check = nullptr;
  std::vector<std::string> removed = {};  // board files taken away once it is written
};

void NoChange(Sandbox&) {}

// A packer found before the companion one (the current directory comes first).
void FakePacker(Sandbox& s, const std::vector<testsupport::FakeStep>& plan) {
  testsupport::WriteFakeProgram(s.dir / "PKZIP.EXE", plan);
}

void MakeReplies(Sandbox& s, const std::vector<testsupport::ReplySpec>& replies) {
  s.Write();
  testsupport::MakeReplyPacket(s.dir.path(), "NORTHBBS", replies);
}

// An export whose packer sends the run the signal: the run ends while the
// packer runs, with the scan done and no pointer moved.
ReportCase EndedWhilePacking(const char* name, const std::string& signal) {
  return {name,
          [signal](Sandbox& s) {
            testsupport::WriteScript(s.dir / "PKZIP.EXE", "kill -" + signal + " $PPID\nexit 0");
          },
          {"Joe", "Blow", "/D:q:\\"},
          {},
          {},
          kEndedBySignal,
          R"({"mode": "export", "user": "Joe Blow", "outcome": "interrupted"})",
          R"({"export": {"areas": [{"conference": 1, "area": "General", "messages": 2}],
                         "pointers": []}})"};
}

const ReportCase kCases[] = {
    {"export",
     NoChange,
     {"joe", "blow", "/D:q:\\"},
     {},
     {},
     0,
     R"({"mode": "export", "check_only": false, "user": "Joe Blow", "outcome": "ok",
         "export": {}})",
     R"({"export": {"areas": [{"conference": 1, "area": "General", "messages": 2}],
                    "pointers": [{"area": 1, "old": 0, "new": 2}], "received_marks": []}})",
     [](const json& r, const ProgramResult&, const Sandbox& s) {
       const std::string packet = testsupport::ReadFile(s.out / "DESKMAIL.QWK");
       EXPECT_EQ(r["export"]["packet"], "Q:\\DESKMAIL.QWK");
       EXPECT_EQ(r["export"]["size"], packet.size());
       EXPECT_EQ(r["export"]["crc32"], Crc32Hex(packet));
     }},
    {"check-only export",
     NoChange,
     {"Joe", "Blow", "/V", "/D:q:\\"},
     {},
     {},
     0,
     R"({"mode": "export", "check_only": true, "user": "Joe Blow"})",
     R"({"outcome": "ok", "export": {"packet": null, "received_marks": []}})"},
    {"nothing new",
     [](Sandbox& s) {
       s.board.last_reads[1].last_read = {{1, 2}};
     },
     {"Joe", "Blow", "/D:q:\\"},
     {},
     {},
     0,
     R"({"mode": "export", "user": "Joe Blow", "export": {"areas": [], "pointers": []}})",
     R"({"outcome": "nothing-new", "export": {"packet": null}})"},
    {"user not found",
     NoChange,
     {"/D:q:\\", "nobody", "here"},
     {},
     {},
     0,
     R"({"mode": "export", "user": "Nobody Here", "outcome": "user-not-found",
         "export": {"packet": null, "areas": [], "pointers": [], "received_marks": []}})",
     "{}"},
    {"archiver failed",
     [](Sandbox& s) { FakePacker(s, {testsupport::fake::Exit(1)}); },
     {"Joe", "Blow", "/D:q:\\"},
     {},
     {},
     0,
     R"({"mode": "export", "user": "Joe Blow", "export": {"packet": null, "pointers": []}})",
     R"({"outcome": "archiver-failed"})"},
    {"packet check failed",
     [](Sandbox& s) {
       FakePacker(s, {testsupport::fake::Truncate("MESSAGES.DAT", 128),
                      testsupport::fake::Run(testsupport::BinPath("PKZIP.EXE"),
                                             {testsupport::fake::kAllArgs})});
     },
     {"Joe", "Blow", "/D:q:\\"},
     {},
     {},
     0,
     R"({"mode": "export", "user": "Joe Blow"})",
     R"({"outcome": "packet-check-failed",
         "export": {"packet": "Q:\\DESKMAIL.BAD",
                    "areas": [{"conference": 1, "area": "General", "messages": 2}],
                    "pointers": [{"area": 1, "old": 0, "new": 2}]}})",
     [](const json& r, const ProgramResult&, const Sandbox& s) {
       EXPECT_EQ(r["export"]["size"], fs::file_size(s.out / "DESKMAIL.BAD"));
     }},
    {"run-time error",
     NoChange,
     {"Joe", "Blow", "/D:q:\\"},
     {{"DESKMAIL_FAULT_WRITE", "1:full"}},
     {},
     101,
     R"({"mode": "export", "user": "Joe Blow", "outcome": "runtime-error",
         "runtime_error_code": 101})",
     "{}",
     [](const json& r, const ProgramResult& p, const Sandbox&) {
       const std::string file = r.value("runtime_error_file", "");
       EXPECT_FALSE(file.empty());
       EXPECT_NE(p.output.find("Runtime error 101 " + file + ":"), std::string::npos) << p.output;
     }},
    EndedWhilePacking("interrupted while packing", "TERM"),
    EndedWhilePacking("hung up while packing", "HUP"),
    {"import",
     [](Sandbox& s) { MakeReplies(s, {{.conference = 1, .text = "Hi"}}); },
     {"/R", "/F:NORTHBBS", "joe", "blow"},
     {},
     {},
     0,
     R"({"mode": "import", "check_only": false, "user": "joe blow", "outcome": "ok",
         "import": {"packet": "NORTHBBS.REP"}})",
     R"({"import": {"replies": [{"block": 2, "conference": 1, "area": "General",
         "to": "Sam Sysop", "from": "Joe Blow", "subject": "Re: Hello", "verdict": "posted",
         "number": 3, "text_cut": false}], "packet_erased": false}})"},
    {"check-only import",
     [](Sandbox& s) { MakeReplies(s, {{.conference = 1, .text = "Hi"}}); },
     {"/R", "/V", "/F:NORTHBBS", "/K"},
     {},
     {},
     0,
     R"({"mode": "import", "check_only": true, "user": ""})",
     R"({"outcome": "ok", "import": {"packet_erased": false,
         "replies": [{"verdict": "posted", "number": 3}]}})"},
    {"corrupt packet",
     [](Sandbox& s) {
       MakeReplies(s, {{.conference = 1, .text = "first"},
                       {.block_count = "x", .conference = 1, .text = "second"}});
     },
     {"/R", "/F:NORTHBBS", "/K"},
     {},
     {},
     0,
     R"({"mode": "import", "import": {"packet": "NORTHBBS.REP"}})",
     R"({"outcome": "corrupt-packet", "import": {"packet_erased": true,
         "replies": [{"verdict": "posted", "number": 3}, {"verdict": "corrupt"}]}})"},
    {"reply packet missing",
     NoChange,
     {"/R", "/F:NOSUCH"},
     {},
     {},
     1,
     R"({"mode": "import", "outcome": "setup-failed", "missing_file": "NOSUCH.REP",
         "board": ""})",
     "{}"},
    {"board file missing",
     NoChange,
     {"Joe", "Blow"},
     {},
     {},
     0,
     R"({"mode": "export", "outcome": "setup-failed"})",
     "{}",
     [](const json& r, const ProgramResult&, const Sandbox& s) {
       EXPECT_EQ(r["missing_file"], s.dir.path() + "\\CONFIG.RA");
     },
     {"CONFIG.RA"}},
    {"RA not set",
     NoChange,
     {"/R", "/F:NORTHBBS"},
     {},
     {"RA"},
     1,
     R"({"mode": "import", "outcome": "setup-failed", "board": "", "user": ""})",
     "{}"},
    {"usage",
     NoChange,
     {},
     {},
     {},
     1,
     R"({"mode": "export", "outcome": "usage", "board": "", "user": ""})",
     "{}"},
};

TEST(RunReport, EveryKindOfRunReportsItsFields) {
  const json every_run =
      json::parse(R"({"program": "DeskMail", "version": ")" DESKMAIL_VERSION R"("})");
  // libfaketime starts its clock at the time given and lets it run.
  const std::regex faked_time("1993-03-07T14:05:[0-5][0-9]");
  const std::regex any_time("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}");
  for (const ReportCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The signals come from a shell script. Windows has neither; a Windows
    // run is ended by a console event, which reaches every process of the
    // console alike.
    if (c.exit_code == kEndedBySignal && !testsupport::kPosixHost) continue;
    Sandbox s;
    c.prepare(s);
    s.Write();
    for (const std::string& file : c.removed) fs::remove(s.dir / file);
    // An old report of another run stands in the file's place.
    testsupport::WriteFile(s.Report(), std::string(70000, '#'));

    const ProgramResult r = s.Run(c.words, c.env, c.unset_env);
    if (c.exit_code == kEndedBySignal) {
      EXPECT_NE(r.exit_code, 0) << r.output;
    } else {
      EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
    }
    const json report = testsupport::ReadRunReport(s.Report());
    ASSERT_TRUE(report.is_object());
    testsupport::ExpectFields(report, every_run);
    const std::string start = report.value("start", ""), end = report.value("end", "");
    EXPECT_TRUE(std::regex_match(start, faked_time)) << start;
    if (c.exit_code == kEndedBySignal) {
      // libfaketime gives a signal handler that interrupts its wrapped poll()
      // the host's real time: only the form can be checked here.
      EXPECT_TRUE(std::regex_match(end, any_time)) << end;
    } else {
      EXPECT_TRUE(std::regex_match(end, faked_time)) << end;
      EXPECT_LE(start, end);
    }
    testsupport::ExpectFields(report, json::parse(c.run_fields));
    testsupport::ExpectFields(report, json::parse(c.part_fields));
    EXPECT_EQ(report.contains("export"), report["mode"] == "export");
    EXPECT_EQ(report.contains("import"), report["mode"] == "import");
    if (c.check) c.check(report, r, s);
    // Only the report itself is left: no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.report_dir.path()), {}), 1);
  }
}

TEST(RunReport, BoardTextsAreWrittenAsUtf8) {
  Sandbox s;
  s.board.config.board_name = "J\x94rg's \"BBS\"";
  s.Write();
  ASSERT_EQ(s.Run({"Joe", "Blow", "/D:q:\\"}).exit_code, 0);
  EXPECT_EQ(testsupport::ReadRunReport(s.Report())["board"], "Jörg's \"BBS\"");
}

TEST(RunReport, NothingIsWrittenWhenTheVariableIsEmpty) {
  Sandbox s;
  s.Write();
  const auto before = std::distance(fs::directory_iterator(s.dir.path()), {});
  ASSERT_EQ(s.Run({"/D:q:\\", "Nobody"}, {{"DESKMAIL_REPORT", ""}}).exit_code, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir.path()), {}), before);
  EXPECT_TRUE(fs::is_empty(s.report_dir.path()));
}

TEST(RunReport, ReportThatCannotBeWrittenIsSaidAndChangesNothingElse) {
  Sandbox plain;
  plain.Write();
  const ProgramResult without = plain.Run({"Nobody", "/D:q:\\"}, {}, {"DESKMAIL_REPORT"});
  const std::string screen_without = testsupport::ReadFile(plain.Log());

  struct Unwritable {
    std::string name;  // under the report directory
    std::string reason;
  };
  const Unwritable cases[] = {{"missing/run.json", "No such file or directory"},
                              {"taken", "Is a directory"},
                              {"taken/", "not a file name"}};
  for (const Unwritable& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox s;
    s.Write();
    fs::create_directory(s.report_dir / "taken");
    const std::string target = s.report_dir / c.name;
    const ProgramResult with = s.Run({"Nobody", "/D:q:\\"}, {{"DESKMAIL_REPORT", target}});
    EXPECT_EQ(with.exit_code, without.exit_code);
    EXPECT_EQ(testsupport::ReadFile(s.Log()), screen_without);
    EXPECT_NE(with.output.find("Run report " + target + " not written: " + c.reason + "\n"),
              std::string::npos)
        << with.output;
    // Nothing but the directory that was there before.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.report_dir.path()), {}), 1);
  }
}

}  // namespace
