// The Windows half of DOS paths: Windows takes them as they are. Drive
// letters are the machine's own (DESKMAIL_DRIVE_X still maps a letter when
// set, as on other hosts), both separators work, and the file system finds
// names case-blind itself, so no component is looked up here and a
// directory snapshot has nothing to save.
#include <cstdlib>
#include <string>

#include "platform/charset.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/windows_host.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string UpperDos(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) c = static_cast<char>(CountryUpperCase(static_cast<std::uint8_t>(c)));
  return out;
}

// The directory a mapped drive letter stands for (UTF-8), or "" when the
// letter is not mapped.
std::string MappedDrive(char letter) {
  const std::wstring var = std::wstring(L"DESKMAIL_DRIVE_") + static_cast<wchar_t>(letter);
  const wchar_t* root = ::_wgetenv(var.c_str());
  if (root == nullptr) return {};
  return Utf8FromWide(root);
}

}  // namespace

HostPath ResolveDosPath(std::string_view dos_path) {
  HostPath result;
  if (dos_path.size() >= 2 && dos_path[1] == ':' &&
      ((dos_path[0] >= 'A' && dos_path[0] <= 'Z') || (dos_path[0] >= 'a' && dos_path[0] <= 'z'))) {
    std::string base = MappedDrive(static_cast<char>(dos_path[0] & ~0x20));
    if (!base.empty()) {
      // Paths on a mapped drive count from the drive's root.
      std::string_view rest = dos_path.substr(2);
      while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
      while (base.size() > 1 && IsSeparator(base.back()) && base[base.size() - 2] != ':') {
        base.pop_back();
      }
      if (!rest.empty()) {
        if (!IsSeparator(base.back())) base += '\\';
        base += Cp437ToHostName(rest);
      }
      result.path = std::move(base);
      return result;
    }
  }
  result.path = dos_path.empty() ? std::string(".") : Cp437ToHostName(dos_path);
  return result;
}

bool SameDosName(std::string_view dos_name, std::string_view host_name) {
  return UpperDos(dos_name) == UpperDos(HostTextToCp437(host_name));
}

std::string HostBaseName(std::string_view host_path) {
  const std::size_t sep = host_path.find_last_of("\\/:");
  return std::string(sep == std::string_view::npos ? host_path : host_path.substr(sep + 1));
}

DirectorySnapshot::DirectorySnapshot(std::string_view /*dos_dir*/) {}
DirectorySnapshot::~DirectorySnapshot() = default;

void NoteFileCreated(const std::string& /*host_path*/) {}
void NoteDirectoriesChanged() {}

}  // namespace platform
