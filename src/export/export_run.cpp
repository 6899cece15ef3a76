#include "export/export_run.h"

#include <cstdint>
#include <string>

#include "archiver/archiver_runs.h"
#include "board/board_files.h"
#include "board/board_state.h"
#include "board/area_files.h"
#include "board/mark_received.h"
#include "board/msgbase_reader.h"
#include "export/area_access.h"
#include "export/control_file.h"
#include "export/export_options.h"
#include "export/index_files.h"
#include "export/messages_file.h"
#include "export/qwk_header_block.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/run_error.h"
#include "run/run_settings.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace qwk {
namespace {

using screen::WindowId;

constexpr std::size_t kNameWidth = 25;

// Padded with blanks to 25 (a longer text stays as it is) and upper-cased.
std::string NameKey(std::string_view name) {
  std::string s(name);
  if (s.size() < kNameWidth) s.resize(kNameWidth, ' ');
  return text::UpperCase(s);
}

std::string WithoutLeadingBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

std::string RightJustified(long value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Moves an older packet aside. False when every name from .QW1 to .Q99 is
// taken: nothing is overwritten and no packet is built.
bool MoveOlderPacket(const ExportOptions& o) {
  const std::string base = o.TargetDir + o.PacketName;
  const std::string packet = base + ".QWK";
  if (!platform::FileExists(packet)) return true;
  const std::string older = FreeOlderPacketName(base);
  if (older.empty()) {
    screen::ConsoleWriteLine("\a" + packet + " kept: .QW1 to .Q99 all taken");
    screen::Pause(2000);
    return false;
  }
  screen::ConsoleWrite("Renaming " + packet + " to ");
  const int code = platform::RenameFile(packet, older);
  if (code != 0) platform::RunTimeError(code, packet, "rename to " + older);
  screen::ConsoleWriteLine(older);
  return true;
}

void ShowSettings(const ExportOptions& o) {
  const run::RunSettings& s = run::Settings();
  const board::UserRecord& user = board::Board().user;
  screen::WriteCentred(WindowId::kBanner, 2, 0x1F, "Creating " + o.TargetDir + o.PacketName + ".QWK packet");
  screen::WriteCentred(WindowId::kBanner, 3, 0x1F,
                       "for " + text::CapitaliseName(s.CommandLineName) +
                           ", Sec: " + std::to_string(user.SecurityLevel()));
  screen::WriteCentred(WindowId::kBanner, 4, 0x1B,
                       o.UpdatePointers ? "Pointers will be updated" : "Suppressing pointer update");
  screen::WriteCentred(WindowId::kBanner, 5, 0x1B, o.LinkWatchMode ? "LinkWatch Enabled" : "LinkWatch Disabled");
  screen::WriteCentred(WindowId::kBanner, 6, 0x1E, "Please stand by...");
  screen::WriteAt(WindowId::kBanner, 7, 2, 0x1F, "Messages Exported");
  screen::WriteAt(WindowId::kBanner, 7, 23, 0x1E, "0");
}

class Scan {
 public:
  Scan(MessagesFile& messages, IndexFiles& indexes)
      : b_(board::Board()),
        messages_(messages),
        indexes_(indexes),
        user_key_(NameKey(WithoutLeadingBlanks(run::Settings().CommandLineName))) {}

  long Run() {
    board::IndexScan scan(b_.msg_idx);
    board::MsgIndexEntry entry;
    while (scan.Next(entry)) Consider(entry, scan.HeaderRecord());
    return exported_;
  }

 private:
  void Consider(const board::MsgIndexEntry& entry, std::uint32_t record) {
    const int area = entry.AreaNumber();
    if (area < 1 || area > board::kAreaCount || !board::AreaSelected(b_.user, area)) return;
    const bool readable = AreaReadable(entry.AreaNumber());
    const bool is_new = entry.MsgNumber() > static_cast<int>(b_.last_read.LastRead(area));
    if (!is_new || !readable) return;
    board::MsgHeader header;
    board::ReadHeader(record, header, b_.msg_hdr);
    if (NameKey(header.ToName()) == user_key_) {
      Export(header, area);
      board::MarkReceived(record, header);
    } else if ((header.MsgAttributes() & board::kAttrPrivate) != 0) {
      if (b_.user.SecurityLevel() >= b_.areas[area].PrivateViewSecurity()) Export(header, area);
    } else {
      Export(header, area);
    }
  }

  void Export(const board::MsgHeader& header, int area) {
    screen::ConsoleWriteLine("Exporting msg from " + b_.areas[area].AreaName());
    const std::uint32_t block = messages_.WriteMessage(header, b_.msg_txt);
    indexes_.AddIndexEntries(block, header.AreaNumber(), HeaderBlockFor(header).QwkTo);
    // A header whose area lies outside 1..200 has no last-read word to move.
    const int header_area = header.AreaNumber();
    if (header_area >= 1 && header_area <= board::kAreaCount) {
      b_.last_read.SetLastRead(header_area, header.MsgNumber());
    }
    ++exported_;
    screen::WriteAt(WindowId::kBanner, 7, 20, 0x1E, RightJustified(exported_, 4));
  }

  board::BoardState& b_;
  MessagesFile& messages_;
  IndexFiles& indexes_;
  const std::string user_key_;
  long exported_ = 0;
};

}  // namespace

void RunExport() {
  const platform::LocalDateTime started = platform::CurrentClock().Now();
  const ExportOptions o = ReadExportOptions(run::Settings().Words);
  if (!MoveOlderPacket(o)) return;
  ShowSettings(o);

  board::BoardState& b = board::Board();
  IndexFiles indexes;
  MessagesFile messages;
  indexes.BeginIndexFiles(o.TargetDir, b.user.UserName());
  messages.BeginMessagesFile(o.TargetDir, o.LinkWatchMode);
  const long exported = Scan(messages, indexes).Run();
  indexes.EndIndexFiles(exported > 0);
  messages.EndMessagesFile();
  screen::WriteCentred(WindowId::kBanner, 8, 0x1B, std::to_string(exported) + " messages were exported.");

  if (exported == 0) {
    screen::WriteCentred(WindowId::kBanner, 9, 0x1D, "No New Messages Found.");
    screen::Pause(2000);
    return;
  }
  if (o.UpdatePointers) {
    screen::ConsoleWriteLine("Updating Pointers");
    board::WriteLastRead(b.message_base_path, b.user_record_number, b.last_read);
  }
  WriteControlFile(o.TargetDir, {b.config, b.user, b.areas, o.PacketName, started});
  archiver::PackQwkPacket(o.TargetDir, o.PacketName);
}

}  // namespace qwk
