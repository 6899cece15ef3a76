#include "report/report_document.h"

namespace report {
namespace {

#ifndef DESKMAIL_VERSION
#define DESKMAIL_VERSION "unknown"
#endif

// Two digits of n (0 to 99) at out, or four of a year.
char* PutDigits(char* out, int n, int width) {
  for (int i = width - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
  return out + width;
}

void PutCrc32(JsonWriter& json, std::uint32_t crc) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[8];
  for (int i = 7; i >= 0; --i, crc >>= 4) digits[i] = kHex[crc & 0xF];
  json.String(std::string_view(digits, sizeof digits));
}

void WriteExport(JsonWriter& json, const ExportReport& e) {
  json.Name("export");
  json.BeginObject();
  json.Name("packet");
  if (e.PacketMade) {
    json.String(e.PacketPath);
    json.Name("size");
    json.Number(static_cast<std::int64_t>(e.PacketSize));
    json.Name("crc32");
    PutCrc32(json, e.PacketCrc32);
  } else {
    json.Null();
    json.Name("size");
    json.Null();
    json.Name("crc32");
    json.Null();
  }
  json.Name("areas");
  json.BeginArray();
  for (const AreaExported& a : e.Areas) {
    json.BeginObject();
    json.Name("conference");
    json.Number(a.Conference);
    json.Name("area");
    json.String(a.Area);
    json.Name("messages");
    json.Number(a.Messages);
    json.EndObject();
  }
  json.EndArray();
  json.Name("pointers");
  json.BeginArray();
  for (const PointerMoved& p : e.Pointers) {
    json.BeginObject();
    json.Name("area");
    json.Number(p.Area);
    json.Name("old");
    json.Number(p.Old);
    json.Name("new");
    json.Number(p.New);
    json.EndObject();
  }
  json.EndArray();
  json.Name("received_marks");
  json.BeginArray();
  for (const std::uint32_t number : e.ReceivedMarks) json.Number(number);
  json.EndArray();
  json.EndObject();
}

void WriteReply(JsonWriter& json, const ReplyReported& r) {
  json.BeginObject();
  json.Name("block");
  json.Number(r.Block);
  json.Name("conference");
  json.Number(r.Conference);
  json.Name("area");
  json.String(r.Area);
  json.Name("to");
  json.String(r.To);
  json.Name("from");
  json.String(r.From);
  json.Name("subject");
  json.String(r.Subject);
  json.Name("verdict");
  json.String(VerdictWord(r.Verdict));
  if (r.Verdict == ReplyVerdict::kPosted || r.Verdict == ReplyVerdict::kAlreadyPosted) {
    json.Name("number");
    json.Number(r.MessageNumber);
  }
  if (r.Verdict == ReplyVerdict::kPosted) {
    json.Name("text_cut");
    json.Bool(r.TextCut);
  }
  if (r.Verdict == ReplyVerdict::kRefused) {
    json.Name("reason");
    json.String(r.Reason);
  }
  json.EndObject();
}

void WriteImport(JsonWriter& json, const ImportReport& i) {
  json.Name("import");
  json.BeginObject();
  json.Name("packet");
  json.String(i.PacketPath);
  json.Name("replies");
  json.BeginArray();
  for (const ReplyReported& r : i.Replies) WriteReply(json, r);
  json.EndArray();
  json.Name("packet_erased");
  json.Bool(i.PacketErased);
  json.EndObject();
}

}  // namespace

std::string_view ProgramVersion() {
  return DESKMAIL_VERSION;
}

std::string_view OutcomeWord(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kOk:
      return "ok";
    case RunOutcome::kNothingNew:
      return "nothing-new";
    case RunOutcome::kUserNotFound:
      return "user-not-found";
    case RunOutcome::kArchiverFailed:
      return "archiver-failed";
    case RunOutcome::kPacketCheckFailed:
      return "packet-check-failed";
    case RunOutcome::kCorruptPacket:
      return "corrupt-packet";
    case RunOutcome::kBaseBusy:
      return "base-busy";
    case RunOutcome::kRuntimeError:
      return "runtime-error";
    case RunOutcome::kInterrupted:
      return "interrupted";
    case RunOutcome::kSetUpFailed:
      return "setup-failed";
    case RunOutcome::kUsage:
      return "usage";
  }
  return "unknown";
}

std::string_view VerdictWord(ReplyVerdict verdict) {
  switch (verdict) {
    case ReplyVerdict::kPosted:
      return "posted";
    case ReplyVerdict::kAlreadyPosted:
      return "already-posted";
    case ReplyVerdict::kRefused:
      return "refused";
    case ReplyVerdict::kNoArea:
      return "no-area";
    case ReplyVerdict::kCorrupt:
      return "corrupt";
  }
  return "unknown";
}

std::size_t FormatIsoTime(const platform::LocalDateTime& t, char* out) {
  char* p = PutDigits(out, t.year, 4);
  *p++ = '-';
  p = PutDigits(p, t.month, 2);
  *p++ = '-';
  p = PutDigits(p, t.day, 2);
  *p++ = 'T';
  p = PutDigits(p, t.hour, 2);
  *p++ = ':';
  p = PutDigits(p, t.minute, 2);
  *p++ = ':';
  p = PutDigits(p, t.second, 2);
  return static_cast<std::size_t>(p - out);
}

void WriteReportDocument(const RunReport& r, const platform::LocalDateTime& end, ByteSink& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Name("program");
  json.String("DeskMail");
  json.Name("version");
  json.String(ProgramVersion());
  json.Name("mode");
  json.String(r.ImportMode ? "import" : "export");
  json.Name("check_only");
  json.Bool(r.CheckOnly);
  json.Name("start");
  json.String(r.StartTime);
  char end_text[24];
  json.Name("end");
  json.String(std::string_view(end_text, FormatIsoTime(end, end_text)));
  json.Name("user");
  json.String(r.User);
  json.Name("board");
  json.String(r.BoardName);
  json.Name("outcome");
  json.String(OutcomeWord(r.Outcome));
  if (r.RunTimeErrorCode) {
    json.Name("runtime_error_code");
    json.Number(*r.RunTimeErrorCode);
    json.Name("runtime_error_file");
    json.String(r.RunTimeErrorFile);
  }
  if (!r.MissingFile.empty()) {
    json.Name("missing_file");
    json.String(r.MissingFile);
  }
  if (r.ImportMode) {
    WriteImport(json, r.Import);
  } else {
    WriteExport(json, r.Export);
  }
  json.EndObject();
  json.EndDocument();
}

}  // namespace report
