#include "export/export_run.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "archiver/archiver_runs.h"
#include "board/area_files.h"
#include "board/board_files.h"
#include "board/mark_received.h"
#include "board/msgbase_reader.h"
#include "export/area_access.h"
#include "export/control_file.h"
#include "export/export_options.h"
#include "export/index_files.h"
#include "export/messages_file.h"
#include "export/packed_packet.h"
#include "export/packet_files.h"
#include "export/qwke_files.h"
#include "platform/clock.h"
#include "platform/crc32.h"
#include "platform/files.h"
#include "platform/run_error.h"
#include "qwk/qwk_header_block.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace exporter {
namespace {

using screen::WindowId;

constexpr std::size_t kNameWidth = 25;
constexpr std::uint32_t kBusyPauseMs = 2500;
constexpr std::uint32_t kNoPacketPauseMs = 2000;

// Padded with blanks to 25 (a longer text stays as it is) and upper-cased.
std::string QwkNameKey(std::string_view name) {
  std::string s(name);
  if (s.size() < kNameWidth) s.resize(kNameWidth, ' ');
  return text::UpperCase(s);
}

// Whether QwkNameKey(name) would equal key, a QwkNameKey itself, without building
// it: the scan asks this of every new message.
bool HasQwkNameKey(std::string_view name, std::string_view key) {
  if (std::max(name.size(), kNameWidth) != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const unsigned char c =
        i < name.size() ? text::UpperChar(static_cast<unsigned char>(name[i])) : ' ';
    if (c != static_cast<unsigned char>(key[i])) return false;
  }
  return true;
}

std::string WithoutLeadingBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

std::string RightJustified(long value, std::size_t width) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto n = static_cast<std::size_t>(end - digits);
  std::string s(n < width ? width - n : 0, ' ');
  s.append(digits, n);
  return s;
}

// Moves an older packet aside. False when every name from .QW1 to .Q99 is
// taken: nothing is overwritten and no packet is built. A check-only run
// looks for the free name as the run would, and renames nothing.
bool MoveOlderPacket(const ExportOptions& o) {
  const std::string base = o.TargetDir + o.PacketName;
  const std::string packet = base + ".QWK";
  if (!platform::FileExists(packet)) return true;
  const std::string older = FreeOlderPacketName(base);
  if (older.empty()) {
    screen::ConsoleWriteLine("\a" + packet + " kept: .QW1 to .Q99 all taken");
    screen::Pause(kNoPacketPauseMs);
    return false;
  }
  if (o.CheckOnly) return true;
  screen::ConsoleWrite("Renaming " + packet + " to ");
  const int code = platform::RenameFile(packet, older);
  if (code != 0) platform::RunTimeError(code, packet, "rename to " + older);
  screen::ConsoleWriteLine(older);
  return true;
}

// Entries of the packet files' names that are no plain files (links,
// dangling or not, directories, devices) are left as they are and no packet
// is built: the packet would be written through them or fail half-way.
bool PacketFilesPlaceFree(const ExportOptions& o) {
  const std::vector<std::string> taken = EntriesInPacketFilesPlace(o.TargetDir, o.ExtendedPacket);
  for (const std::string& name : taken) {
    screen::ConsoleWrite("\a" + o.TargetDir);
    screen::ConsoleWriteData(name);  // a name from the directory: data
    screen::ConsoleWriteLine(" is not a plain file: no packet built");
  }
  if (taken.empty()) return true;
  screen::Pause(kNoPacketPauseMs);
  return false;
}

void ShowSettings(const ExportOptions& o, std::string_view command_line_name,
                  const board::UserRecord& user) {
  // Row 1, above the settings, is free in an export.
  if (o.CheckOnly)
    screen::WriteCentred(WindowId::kBanner, 1, 0x1E, "Check-only run: nothing will be written");
  screen::WriteCentred(WindowId::kBanner, 2, screen::kAttrTitleLine,
                       "Creating " + o.TargetDir + o.PacketName + ".QWK packet");
  screen::WriteCentred(WindowId::kBanner, 3, screen::kAttrTitleLine,
                       "for " + text::CapitaliseName(command_line_name) +
                           ", Sec: " + std::to_string(user.SecurityLevel()));
  screen::WriteCentred(
      WindowId::kBanner, 4, 0x1B,
      o.UpdatePointers ? "Pointers will be updated" : "Suppressing pointer update");
  screen::WriteCentred(WindowId::kBanner, 5, 0x1B,
                       o.LinkWatchMode ? "LinkWatch Enabled" : "LinkWatch Disabled");
  screen::WriteCentred(WindowId::kBanner, 6, 0x1E, "Please stand by...");
  screen::WriteAt(WindowId::kBanner, 7, 2, screen::kAttrTitleLine, "Messages Exported");
  screen::WriteAt(WindowId::kBanner, 7, 23, 0x1E, "0");
}

// The messages exported, one entry per conference in conference order,
// counted as they go so that a run ended early still reports them.
void CountExported(std::vector<report::AreaExported>& areas, int conference,
                   std::string_view area_name) {
  auto at = std::lower_bound(
      areas.begin(), areas.end(), conference,
      [](const report::AreaExported& a, int wanted) { return a.Conference < wanted; });
  if (at == areas.end() || at->Conference != conference)
    at = areas.insert(at, {.Conference = conference, .Area = std::string(area_name)});
  ++at->Messages;
}

// The base stayed busy through every retry: the messages went into the
// packet unmarked. Said once, naming the first of them.
void ReportNotMarked(std::uint16_t first_number, std::size_t count) {
  std::string line = "\aMessage base busy: message " + std::to_string(first_number);
  if (count > 1) line += " and " + std::to_string(count - 1) + " more";
  screen::ConsoleWriteLine(line + " not marked received.");
  screen::Pause(kBusyPauseMs);
}

struct MarkWanted {
  std::uint32_t header_record;
  std::uint16_t msg_number;
};

class Scan {
 public:
  Scan(board::BoardSession& board, board::UserSession& user, std::string_view command_line_name,
       MessagesFile& messages, IndexFiles& indexes, std::vector<report::AreaExported>& reported)
      : b_(board),
        u_(user),
        messages_(messages),
        indexes_(indexes),
        reported_(reported),
        user_key_(QwkNameKey(WithoutLeadingBlanks(command_line_name))) {}

  long Run() {
    JudgeAreas();
    board::IndexScan scan(b_.msg_idx);
    board::MsgIndexEntry entry;
    while (scan.Next(entry)) Consider(entry, scan.HeaderRecord());
    return exported_;
  }

 private:
  // The user's selection and the access check depend only on the user and
  // the area table, which the scan does not change: each area is judged once
  // instead of once per index entry. An area refused is still checked again
  // for each of its entries, so its refusal lines come for every entry.
  void JudgeAreas() {
    for (int area = 1; area <= board::kAreaCount; ++area) {
      const auto n = static_cast<std::size_t>(area);
      selected_[n] = board::AreaSelected(u_.user, area);
      readable_[n] = selected_[n] && AreaReadable(static_cast<std::uint8_t>(area), b_.areas,
                                                  u_.user, [](std::string_view) {});
    }
  }

  void Consider(const board::MsgIndexEntry& entry, std::uint32_t record) {
    const int area = entry.AreaNumber();
    if (area < 1 || area > board::kAreaCount || !selected_[static_cast<std::size_t>(area)]) return;
    const bool readable = readable_[static_cast<std::size_t>(area)] ||
                          AreaReadable(entry.AreaNumber(), b_.areas, u_.user);
    const bool is_new = entry.MsgNumber() > static_cast<int>(u_.last_read.LastRead(area));
    if (!is_new || !readable) return;
    board::MsgHeader header;
    board::ReadHeader(record, header, b_.msg_hdr);
    if (HasQwkNameKey(header.ToName(), user_key_)) {
      Export(header, area);
      // Marked only once the packet exists (RunExport).
      to_mark_.push_back({record, header.MsgNumber()});
    } else if ((header.MsgAttributes() & board::kAttrPrivate) != 0) {
      if (u_.user.SecurityLevel() >= b_.areas[area].PrivateViewSecurity()) Export(header, area);
    } else {
      Export(header, area);
    }
  }

  void Export(const board::MsgHeader& header, int area) {
    constexpr std::string_view kExporting = "Exporting msg from ";
    std::string& line = exporting_line_[static_cast<std::size_t>(area)];
    if (line.empty()) line = std::string(kExporting) + b_.areas[area].AreaName();
    // The area's name is data from the area file: its bytes shown as glyphs.
    screen::ConsoleWrite(kExporting);
    screen::ConsoleWriteData(std::string_view(line).substr(kExporting.size()));
    screen::ConsoleWriteLine();
    const std::uint32_t block = messages_.WriteMessage(header, b_.msg_txt);
    indexes_.AddIndexEntries(block, header.AreaNumber(), messages_.LastQwkTo());
    // A header whose area lies outside 1..200 has no last-read word to move.
    const int header_area = header.AreaNumber();
    if (header_area >= 1 && header_area <= board::kAreaCount) {
      u_.last_read.SetLastRead(header_area, header.MsgNumber());
    }
    ++exported_;
    CountExported(reported_, header.AreaNumber(), std::string_view(line).substr(kExporting.size()));
    screen::WriteAt(WindowId::kBanner, 7, 20, 0x1E, RightJustified(exported_, 4));
  }

  board::BoardSession& b_;
  board::UserSession& u_;
  MessagesFile& messages_;
  IndexFiles& indexes_;
  std::vector<report::AreaExported>& reported_;
  const std::string user_key_;
  std::bitset<board::kAreaCount + 1> selected_;  // by area number
  std::bitset<board::kAreaCount + 1> readable_;
  std::array<std::string, board::kAreaCount + 1> exporting_line_;  // built once per area
  long exported_ = 0;
  std::vector<MarkWanted> to_mark_;

 public:
  const std::vector<MarkWanted>& ToMark() const { return to_mark_; }
};

// The marks set go into the report by message number.
void MarkReceivedOnce(board::BoardSession& b, const std::vector<MarkWanted>& wanted,
                      std::vector<std::uint32_t>& marked) {
  std::vector<std::uint32_t> records;
  records.reserve(wanted.size());
  for (const MarkWanted& w : wanted) records.push_back(w.header_record);
  if (!board::MarkAllReceived(b, records)) {
    ReportNotMarked(wanted.front().msg_number, wanted.size());
    return;
  }
  for (const MarkWanted& w : wanted) marked.push_back(w.msg_number);
}

// The pointers LASTREAD.BBS now holds that differ from those it held.
void RecordPointersMoved(const board::LastReadRecord& before, const board::LastReadRecord& after,
                         std::vector<report::PointerMoved>& moved) {
  for (int area = 1; area <= board::kAreaCount; ++area) {
    if (before.LastRead(area) != after.LastRead(area))
      moved.push_back({.Area = area, .Old = before.LastRead(area), .New = after.LastRead(area)});
  }
}

// The packet as the archiver left it: its size and CRC-32. One that cannot
// be read back stays unreported (PacketMade false) and the run goes on as
// it would without a report.
void RecordPacket(report::ExportReport& r) {
  const platform::FileCrc32Result packet = platform::FileCrc32(r.PacketPath);
  if (packet.error != 0) return;
  r.PacketSize = packet.size;
  r.PacketCrc32 = packet.crc;
  r.PacketMade = true;
}

}  // namespace

void RunExport(const ExportOptions& o, std::string_view command_line_name, board::BoardSession& b,
               board::UserSession& u, report::RunReport& report) {
  const platform::LocalDateTime started = platform::CurrentClock().Now();
  const board::LastReadRecord last_read_before = u.last_read;
  report::ExportReport& reported = report.Export;
  reported.PacketPath = o.TargetDir + o.PacketName + ".QWK";
  if (!PacketFilesPlaceFree(o) || !MoveOlderPacket(o)) {
    report.Outcome = report::RunOutcome::kArchiverFailed;  // no packet can be made
    return;
  }
  ShowSettings(o, command_line_name, u.user);

  // A check-only run scans and shows all the same, through writers that
  // write nothing.
  IndexFiles indexes;
  MessagesFile messages;
  if (o.CheckOnly) {
    indexes.BeginUnwritten();
    messages.BeginUnwritten(o.ExtendedPacket);
  } else {
    indexes.BeginIndexFiles(o.TargetDir, u.user.UserName());
    messages.BeginMessagesFile(o.TargetDir, o.LinkWatchMode, o.ExtendedPacket);
  }
  Scan scan(b, u, command_line_name, messages, indexes, reported.Areas);
  const long exported = scan.Run();
  indexes.EndIndexFiles();
  messages.EndMessagesFile();
  screen::WriteCentred(WindowId::kBanner, 8, 0x1B,
                       std::to_string(exported) + " messages were exported.");

  if (exported == 0) {
    report.Outcome = report::RunOutcome::kNothingNew;
    screen::WriteCentred(WindowId::kBanner, 9, 0x1D, "No New Messages Found.");
    screen::Pause(2000);
    return;
  }
  const ControlFileInputs control{b.config, u.user, b.areas, o.PacketName, started};
  if (o.CheckOnly) {
    // The control file's refusal lines, as the run would show them.
    ControlFileText(control);
    return;
  }
  // The pointers and the received marks move only for a packet that exists:
  // written once the archiver has packed it, so that a run that fails
  // before (full disk, archiver failed or killed) offers the same messages
  // again next time. The screen shows its lines where it always did.
  if (o.UpdatePointers) screen::ConsoleWriteLine("Updating Pointers");
  WriteControlFile(o.TargetDir, control);
  if (o.ExtendedPacket) WriteQwkeFiles(o.TargetDir, b.areas, u.user);
  if (!archiver::PackQwkPacket(o.TargetDir, o.PacketName, b.ra_value, o.ExtendedPacket) ||
      !platform::FileExists(reported.PacketPath)) {
    report.Outcome = report::RunOutcome::kArchiverFailed;
    return;
  }
  RecordPacket(reported);
  if (o.UpdatePointers) {
    board::WriteLastRead(b.message_base_path, u.user_record_number, u.last_read);
    RecordPointersMoved(last_read_before, u.last_read, reported.Pointers);
  }
  MarkReceivedOnce(b, scan.ToMark(), reported.ReceivedMarks);
  // Checked once the pointers and marks are written, which it leaves as they
  // are: a packet that fails is kept aside instead of handed over.
  CheckPackedPacket(o, control, messages, indexes, report);
}

}  // namespace exporter
