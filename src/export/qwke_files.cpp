#include "export/qwke_files.h"

#include "board/area_files.h"
#include "board/area_rights.h"
#include "export/packet_files.h"
#include "platform/output_file.h"
#include "platform/run_error.h"
#include "text/text_helpers.h"

namespace exporter {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The flags of one area for this user, in the order a, P or O, R, E, H.
std::string AreaFlags(const board::AreaRecord& area, const board::UserRecord& user, int number) {
  std::string flags;
  if (board::AreaSelected(user, number)) flags += 'a';
  if (area.AreaPrivacy() == board::kAreaPrivateOnly) flags += 'P';
  if (area.AreaPrivacy() == board::kAreaPublicOnly) flags += 'O';
  // The import's own rules: an area the user may not write is one he may
  // not reply in. An area that takes no messages is refused by them too.
  if (board::WriteRefusal(area, user) != board::AreaRefusal::kNone) flags += 'R';
  if (area.AreaKind() == board::kAreaEchomail) flags += 'E';
  if ((area.AreaOptions() & board::kAreaAllowsAliases) != 0) flags += 'H';
  return flags;
}

// A handle as one line of the file: a control character in it, which would
// end or break the line, becomes a blank.
std::string HandleLine(std::string_view handle) {
  std::string s = text::WithoutTrailingControls(handle);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return s;
}

void WriteTextFile(std::string_view target_dir, std::string_view name, std::string_view text) {
  std::string path(target_dir);
  path += name;
  platform::OutputFile file;
  const int error = file.Create(path);
  if (error != 0) platform::RunTimeError(error, path, "cannot create the file");
  file.Write(text);
  file.Close();
}

}  // namespace

std::string ToReaderText(const board::AreaTable& areas, const board::UserRecord& user) {
  std::string out;
  const std::string handle = HandleLine(user.Handle());
  if (!text::TrimBlanks(handle).empty()) out.append("ALIAS ").append(handle).append(kLineEnd);
  for (int n = 1; n <= board::kAreaCount; ++n) {
    const board::AreaRecord& area = areas[n];
    if (area.AreaName().empty()) continue;  // CONTROL.DAT names no such area
    out.append("AREA ").append(std::to_string(n));
    const std::string flags = AreaFlags(area, user, n);
    if (!flags.empty()) out.append(" ").append(flags);
    out.append(kLineEnd);
  }
  return out;
}

std::string DoorIdText() {
  std::string out;
  for (std::string_view line :
       {"DOOR = DeskMail", "VERSION = 3.0", "SYSTEM = RA", "CONTROLNAME = DESKMAIL"}) {
    out.append(line).append(kLineEnd);
  }
  return out;
}

void WriteQwkeFiles(std::string_view target_dir, const board::AreaTable& areas,
                    const board::UserRecord& user) {
  WriteTextFile(target_dir, kToReaderFileName, ToReaderText(areas, user));
  WriteTextFile(target_dir, kDoorIdFileName, DoorIdText());
}

}  // namespace exporter
