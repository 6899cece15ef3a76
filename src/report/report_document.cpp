/*
 * Turns a finished or interrupted run's RunReport into one JSON document. WriteReportDocument
 * writes the run's own fields, then hands the same JsonWriter to WriteExport or WriteImport, which
 * add one named object each. The helpers share the writer's position in the document, so each must
 * close what it opens and give each name its value before returning. Enum values go out as fixed
 * words, times and the CRC as fixed-width text.
 */
#include "report/report_document.h"

namespace report {
namespace {

#ifndef DESKMAIL_VERSION
// Has to be a string literal, as ProgramVersion returns it as a string_view.
#define DESKMAIL_VERSION "unknown"
#endif

// Two digits of n (0 to 99) at out, or four of a year.
char* PutDigits(char* out, int n, int width) {
  // Fills from the right, last digit first: 7 at width 2 gives '7', then '0' before it, so "07".
  // Digits beyond the width are dropped, and n must not be negative. The pointer returned is where
  // the next piece goes.
  for (int i = width - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
  return out + width;
}

// Eight hex digits as a JSON string, lowest digit placed last, so leading zeros survive:
// 0x0a1b2c3d gives "0a1b2c3d".
void PutCrc32(JsonWriter& json, std::uint32_t crc) {
  static constexpr char kHex[] = "0123456789abcdef";
  char digits[8];
  for (int i = 7; i >= 0; --i, crc >>= 4) digits[i] = kHex[crc & 0xF];
  json.String(std::string_view(digits, sizeof digits));
}

// A named list, each item written by write_item.
template <typename Item, typename WriteItem>
void WriteList(JsonWriter& json, std::string_view name, const std::vector<Item>& items,
               WriteItem write_item) {
  // An empty list still gets its name, with [] as its value. The item writer is a template
  // parameter, which avoids a std::function and the allocation that one may bring.
  json.Name(name);
  json.BeginArray();
  for (const Item& item : items) write_item(item);
  json.EndArray();
}

void WriteExport(JsonWriter& json, const ExportReport& e) {
  json.Name("export");
  json.BeginObject();
  json.Name("packet");
  // The name "packet" is already out, so both branches must begin with its value. Both write the
  // same three members, which keeps the shape of the object the same with or without a packet.
  if (e.PacketMade) {
    json.String(e.PacketPath);
    json.NumberMember("size", static_cast<std::int64_t>(e.PacketSize));
    json.Name("crc32");
    PutCrc32(json, e.PacketCrc32);
  } else {
    json.Null();
    json.Name("size");
    json.Null();
    json.Name("crc32");
    json.Null();
  }
  WriteList(json, "areas", e.Areas, [&](const AreaExported& a) {
    json.BeginObject();
    json.NumberMember("conference", a.Conference);
    json.StringMember("area", a.Area);
    json.NumberMember("messages", a.Messages);
    json.EndObject();
  });
  WriteList(json, "pointers", e.Pointers, [&](const PointerMoved& p) {
    json.BeginObject();
    json.NumberMember("area", p.Area);
    json.NumberMember("old", p.Old);
    json.NumberMember("new", p.New);
    json.EndObject();
  });
  WriteList(json, "received_marks", e.ReceivedMarks,
            [&](std::uint32_t number) { json.Number(number); });
  json.EndObject();
}

void WriteReply(JsonWriter& json, const ReplyReported& r) {
  json.BeginObject();
  json.NumberMember("block", r.Block);
  json.NumberMember("conference", r.Conference);
  json.StringMember("area", r.Area);
  json.StringMember("to", r.To);
  json.StringMember("from", r.From);
  json.StringMember("subject", r.Subject);
  json.StringMember("verdict", VerdictWord(r.Verdict));
  // Fields that do not apply to the verdict are left out, not written as null: a refused reply has
  // a reason but no number, and an already posted one has a number but no text_cut.
  if (r.Verdict == ReplyVerdict::kPosted || r.Verdict == ReplyVerdict::kAlreadyPosted)
    json.NumberMember("number", r.MessageNumber);
  if (r.Verdict == ReplyVerdict::kPosted) json.BoolMember("text_cut", r.TextCut);
  if (r.Verdict == ReplyVerdict::kRefused) json.StringMember("reason", r.Reason);
  json.EndObject();
}

void WriteImport(JsonWriter& json, const ImportReport& i) {
  json.Name("import");
  json.BeginObject();
  json.StringMember("packet", i.PacketPath);
  WriteList(json, "replies", i.Replies, [&](const ReplyReported& r) { WriteReply(json, r); });
  json.BoolMember("packet_erased", i.PacketErased);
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
  // Reached only by a value that matches no case. The switch has no default label, so a compiler
  // that checks enum switches can point out an enumerator without a word.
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

// Writes 4 + 5 * 2 digits and 5 separators, 19 characters in all, and no terminating zero, so the
// caller must use the returned length.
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
  json.StringMember("program", "DeskMail");
  json.StringMember("version", ProgramVersion());
  json.StringMember("mode", r.ImportMode ? "import" : "export");
  json.BoolMember("check_only", r.CheckOnly);
  json.StringMember("start", r.StartTime);
  // A local buffer is enough, because StringMember writes the text out before it returns.
  char end_text[24];
  json.StringMember("end", std::string_view(end_text, FormatIsoTime(end, end_text)));
  json.StringMember("user", r.User);
  json.StringMember("board", r.BoardName);
  json.StringMember("outcome", OutcomeWord(r.Outcome));
  // Tests whether a code is present, not its value, so a code of 0 would be written too. Like
  // missing_file below, this does not look at the outcome.
  if (r.RunTimeErrorCode) {
    json.NumberMember("runtime_error_code", *r.RunTimeErrorCode);
    json.StringMember("runtime_error_file", r.RunTimeErrorFile);
  }
  if (!r.MissingFile.empty()) {
    json.StringMember("missing_file", r.MissingFile);
  }
  // The mode alone picks the part; whatever the other part holds is not written.
  if (r.ImportMode) {
    WriteImport(json, r.Import);
  } else {
    WriteExport(json, r.Export);
  }
  json.EndObject();
  json.EndDocument();
}

}  // namespace report
