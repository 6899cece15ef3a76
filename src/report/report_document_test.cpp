/*
 * Tests the run report by building a RunReport, writing it through WriteReportDocument into a
 * string and parsing the result. Most checks compare parsed JSON, so layout and member order do
 * not matter, but whole-object comparisons do catch a missing or extra field. ExportRun supplies a
 * filled export that tests alter for their case; the import test builds its own run.
 */
#include "report/report_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace report {
namespace {

using nlohmann::json;

class StringSink : public ByteSink {
 public:
  void Put(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Parsing throws on malformed JSON, so each test that calls this also checks the syntax. The
// default end time is 65 seconds after the start in ExportRun.
json Document(const RunReport& r, const platform::LocalDateTime& end = {1993, 3, 7, 14, 6, 5}) {
  StringSink sink;
  WriteReportDocument(r, end, sink);
  return json::parse(sink.text);
}

RunReport ExportRun() {
  RunReport r;
  r.StartTime = "1993-03-07T14:05:00";
  r.User = "Joe Blow";
  // Byte 0x84 is ä in code page 437 and must come out as UTF-8. The space after it also ends the
  // hex escape, which would otherwise take in the B's as digits.
  r.BoardName = "North \x84 BBS";
  r.Export.PacketMade = true;
  r.Export.PacketPath = "Q:\\NORTHBBS.QWK";
  r.Export.PacketSize = 5120;
  // Starts with a zero digit, so a CRC written without padding would fail the comparison.
  r.Export.PacketCrc32 = 0x0a1b2c3d;
  r.Export.Areas = {{.Conference = 1, .Area = "General", .Messages = 3}};
  r.Export.Pointers = {{.Area = 1, .Old = 10, .New = 13}};
  r.Export.ReceivedMarks = {11, 12};
  return r;
}

TEST(ReportDocument, ExportRunHasTheRunFieldsAndTheExportPart) {
  const json doc = Document(ExportRun());
  // DESKMAIL_VERSION is joined to the raw strings around it by the compiler, so it must be a
  // string literal here as well.
  EXPECT_EQ(doc, json::parse(R"({
      "program": "DeskMail", "version": ")" DESKMAIL_VERSION R"(", "mode": "export",
      "check_only": false, "start": "1993-03-07T14:05:00", "end": "1993-03-07T14:06:05",
      "user": "Joe Blow", "board": "North ä BBS", "outcome": "ok",
      "export": {"packet": "Q:\\NORTHBBS.QWK", "size": 5120, "crc32": "0a1b2c3d",
                 "areas": [{"conference": 1, "area": "General", "messages": 3}],
                 "pointers": [{"area": 1, "old": 10, "new": 13}],
                 "received_marks": [11, 12]}})"));
}

TEST(ReportDocument, NoPacketMadeLeavesItsFieldsNull) {
  RunReport r = ExportRun();
  // Resets the whole part: PacketMade goes back to false and the three lists become empty, which
  // must show as null and [] and not as absent members.
  r.Export = {};
  r.Outcome = RunOutcome::kNothingNew;
  const json doc = Document(r);
  EXPECT_EQ(doc["outcome"], "nothing-new");
  EXPECT_EQ(doc["export"], json::parse(R"({"packet": null, "size": null, "crc32": null,
      "areas": [], "pointers": [], "received_marks": []})"));
}

TEST(ReportDocument, RunTimeErrorAndMissingFileOnlyWhenThereWasOne) {
  RunReport r = ExportRun();
  // Both fields hang on their own data, an empty optional and an empty string here, so they must
  // be absent and not null.
  EXPECT_FALSE(Document(r).contains("runtime_error_code"));
  EXPECT_FALSE(Document(r).contains("missing_file"));
  r.Outcome = RunOutcome::kRuntimeError;
  r.RunTimeErrorCode = 101;
  r.RunTimeErrorFile = "Q:\\MESSAGES.DAT";
  r.MissingFile = "C:\\RA\\CONFIG.RA";
  const json doc = Document(r);
  EXPECT_EQ(doc["outcome"], "runtime-error");
  EXPECT_EQ(doc["runtime_error_code"], 101);
  EXPECT_EQ(doc["runtime_error_file"], "Q:\\MESSAGES.DAT");
  EXPECT_EQ(doc["missing_file"], "C:\\RA\\CONFIG.RA");
}

TEST(ReportDocument, EveryOutcomeHasItsWord) {
  // One row for each enumerator of RunOutcome; a new outcome needs its row added here.
  const std::pair<RunOutcome, const char*> words[] = {
      {RunOutcome::kOk, "ok"},
      {RunOutcome::kNothingNew, "nothing-new"},
      {RunOutcome::kUserNotFound, "user-not-found"},
      {RunOutcome::kArchiverFailed, "archiver-failed"},
      {RunOutcome::kPacketCheckFailed, "packet-check-failed"},
      {RunOutcome::kCorruptPacket, "corrupt-packet"},
      {RunOutcome::kBaseBusy, "base-busy"},
      {RunOutcome::kRuntimeError, "runtime-error"},
      {RunOutcome::kInterrupted, "interrupted"},
      {RunOutcome::kSetUpFailed, "setup-failed"},
      {RunOutcome::kUsage, "usage"},
  };
  for (const auto& [outcome, word] : words) EXPECT_EQ(OutcomeWord(outcome), word);
}

TEST(ReportDocument, ImportRunListsEachReplyWithTheFieldsOfItsVerdict) {
  RunReport r;
  r.ImportMode = true;
  r.CheckOnly = true;
  r.Import.PacketPath = "NORTHBBS.REP";
  r.Import.PacketErased = true;
  // Fills the number, the cut flag and the reason whatever the verdict, so a field written for the
  // wrong verdict shows up as an extra member.
  const auto reply = [](ReplyVerdict v) {
    return ReplyReported{.Block = 2,
                         .Conference = 1,
                         .Area = "General",
                         .To = "SAM SYSOP",
                         .From = "Joe Blow",
                         .Subject = "Re: \"Hi\"",
                         .Verdict = v,
                         .MessageNumber = 7,
                         .TextCut = true,
                         .Reason = "write-security"};
  };
  r.Import.Replies = {reply(ReplyVerdict::kPosted), reply(ReplyVerdict::kAlreadyPosted),
                      reply(ReplyVerdict::kRefused), reply(ReplyVerdict::kNoArea),
                      reply(ReplyVerdict::kCorrupt)};
  const json doc = Document(r);
  EXPECT_EQ(doc["mode"], "import");
  EXPECT_EQ(doc["check_only"], true);
  EXPECT_FALSE(doc.contains("export"));
  EXPECT_EQ(doc["import"]["packet"], "NORTHBBS.REP");
  EXPECT_EQ(doc["import"]["packet_erased"], true);
  const json common = json::parse(R"({"block": 2, "conference": 1, "area": "General",
      "to": "SAM SYSOP", "from": "Joe Blow", "subject": "Re: \"Hi\""})");
  // What each verdict adds to the common fields, in the order of the replies above, since the loop
  // pairs them by index.
  const char* own_fields[] = {
      R"({"verdict": "posted", "number": 7, "text_cut": true})",
      R"({"verdict": "already-posted", "number": 7})",
      R"({"verdict": "refused", "reason": "write-security"})",
      R"({"verdict": "no-area"})",
      R"({"verdict": "corrupt"})",
  };
  // An assertion that ends the test, because the loop would otherwise index past a list that came
  // out too short.
  ASSERT_EQ(doc["import"]["replies"].size(), std::size(own_fields));
  for (std::size_t i = 0; i < std::size(own_fields); ++i) {
    json want = common;
    // Merges the verdict's own fields into a fresh copy of the common ones, giving the complete
    // object expected.
    want.update(json::parse(own_fields[i]));
    EXPECT_EQ(doc["import"]["replies"][i], want) << i;
  }
}

TEST(ReportDocument, TimesAreIsoLocalTimes) {
  char text[24];
  // The buffer gets no terminating zero, so the string is built with the returned length. The
  // second time has single-digit parts to show the zero padding: 1 becomes "01".
  EXPECT_EQ(std::string(text, FormatIsoTime({2024, 2, 29, 23, 59, 58}, text)),
            "2024-02-29T23:59:58");
  EXPECT_EQ(std::string(text, FormatIsoTime({1993, 1, 2, 3, 4, 5}, text)), "1993-01-02T03:04:05");
}

}  // namespace
}  // namespace report
