/*
 * Builds CONTROL.DAT in memory as one string and then writes it in a single call. The area table
 * is walked twice, since the count of defined areas stands before the list of them. Access is
 * judged while the text is built, so building it alone already sends the refusal lines. When
 * writing, the file is created first, and a failure there ends the run before any refusal is
 * shown.
 */
#include "export/control_file.h"

#include <cstdint>
#include <string>

#include "platform/output_file.h"
#include "platform/run_error.h"
#include "qwk/packet_date.h"
#include "text/text_helpers.h"

namespace exporter {
namespace {

constexpr std::string_view kEmptyArea = "*-Empty-*";
constexpr std::size_t kAreaNameWidth = 10;

class Lines {
 public:
  void Add(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  // Board counters are signed 32-bit numbers in the user file.
  void AddNumber(std::uint32_t v) { Add(std::to_string(static_cast<std::int32_t>(v))); }
  // The argument's type picks the overload: an int goes out as it is, while a std::uint32_t of
  // 0xFFFFFFFE takes the one above and gives -2.
  void AddNumber(int v) { Add(std::to_string(v)); }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string FirstWord(std::string_view s) {
  const std::size_t start = s.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  // For "  mary ann" start is 2 and the next blank is at 6, giving "mary". With no later blank,
  // find returns npos and substr stops at the end of the text.
  return std::string(s.substr(start, s.find(' ', start) - start));
}

}  // namespace

std::string ControlFileText(const ControlFileInputs& in, const RefusalLines& refusal) {
  const board::UserRecord& user = in.user;
  const std::string user_name =
      text::WithoutTrailingControls(text::CapitaliseName(user.UserName()));
  const platform::LocalDateTime& t = in.packet_start;

  int defined = 0;
  for (int n = 1; n <= board::kAreaCount; ++n) {
    // The same test as in the listing loop below, or the count would not match the pairs of lines
    // that follow.
    if (!in.areas[n].AreaName().empty()) ++defined;
  }

  Lines out;
  out.Add(in.config.BoardName());
  out.Add(in.config.BoardLocation());
  out.Add("000-000-0000");
  out.Add(text::CapitaliseName(in.config.SysopName()) + ", Sysop");
  out.Add("00000," + text::UpperCase(in.packet_name));
  // The seconds are always written as 00: a start at 14:05:42 gives 14:05:00.
  out.Add(qwk::ZeroFilled(t.month, 2) + "-" + qwk::ZeroFilled(t.day, 2) + "-" +
          qwk::ZeroFilled(t.year, 4) + "," + qwk::PacketTime(t) + ":00");
  out.Add(user_name);
  out.Add("DEDID");
  out.Add("0");
  out.Add("0");
  out.AddNumber(defined);
  out.Add("0");  // conference 0, which the board does not have
  out.Add(kEmptyArea);

  for (int n = 1; n <= board::kAreaCount; ++n) {
    const std::string name = in.areas[n].AreaName();
    if (name.empty()) continue;
    out.AddNumber(n);
    const bool readable = AreaReadable(static_cast<std::uint8_t>(n), in.areas, user, refusal);
    // A refused area still gets its second line, so the pairs stay in step with the count.
    out.Add(readable ? text::Cut(name, kAreaNameWidth) : std::string(kEmptyArea));
  }

  out.Add("WELCOMEG");
  out.Add("NEWSG");
  out.Add("SCRIPT0G");
  out.Add("0");
  out.Add("0");
  out.Add(user_name);
  out.Add(text::CapitaliseName(FirstWord(user.UserName())));
  out.Add(text::CapitaliseName(user.UserLocation()));
  out.Add(user.DataPhone());
  out.Add(user.VoicePhone());
  out.AddNumber(static_cast<int>(user.SecurityLevel()));
  out.Add("00-00-00");
  out.Add(user.LastCallDate());
  out.Add(user.LastCallTime());
  out.AddNumber(user.CallCount());
  out.Add("0");
  out.Add("0");
  out.AddNumber(user.DownloadCount());
  out.Add("0");
  out.AddNumber(user.UploadCount());
  for (int i = 0; i < 6; ++i) out.Add("0");
  out.Add(qwk::PacketTime(t));
  out.Add(qwk::PacketDate(t));
  out.Add(in.config.BoardName());
  out.Add("0");
  return out.Take();
}

void WriteControlFile(std::string_view target_dir, const ControlFileInputs& in,
                      const RefusalLines& refusal) {
  std::string path(target_dir);
  // Appended directly, so target_dir must be empty or already end in a separator.
  path += "CONTROL.DAT";
  platform::OutputFile file;
  const int error = file.Create(path);
  if (error != 0) platform::RunTimeError(error, path, "cannot create the control file");
  file.Write(ControlFileText(in, refusal));
  file.Close();
}

}  // namespace exporter
