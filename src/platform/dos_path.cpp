#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/dos_error.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

std::string UpperDos(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) c = static_cast<char>(CountryUpperCase(static_cast<std::uint8_t>(c)));
  return out;
}

// The entry of dir that the DOS name names: as spelled when it exists, else
// the first case-blind match in byte order, else the spelling itself (a new
// file is created as the program spells it).
std::string LookUp(const std::string& dir, std::string_view dos_name) {
  const std::string spelled = Cp437ToHostName(dos_name);
  const std::string candidate = dir.empty() ? spelled : (dir.back() == '/' ? dir + spelled : dir + "/" + spelled);
  if (dos_name == "." || dos_name == ".." || Exists(candidate)) return spelled;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return spelled;
  std::string best;
  bool found = false;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (SameDosName(dos_name, name) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  ::closedir(d);
  return found ? best : spelled;
}

}  // namespace

bool SameDosName(std::string_view dos_name, std::string_view host_name) {
  return UpperDos(dos_name) == UpperDos(HostTextToCp437(host_name));
}

int DosOpenError(const std::string& host_path, int err) {
  if (err == ENOENT) {
    const auto slash = host_path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st;
      if (::stat(host_path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return kDosPathNotFound;
      }
    }
  }
  return DosErrorFromErrno(err);
}

HostPath ResolveDosPath(std::string_view dos_path) {
  HostPath result;
  std::string base;  // the host directory the components are relative to
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    const char letter = static_cast<char>(rest[0] & ~0x20);
    const std::string var = std::string("DESKMAIL_DRIVE_") + letter;
    const char* root = std::getenv(var.c_str());
    if (root == nullptr || *root == '\0') {
      result.error = kDosPathNotFound;
      return result;
    }
    base = root;
    // Paths on a mapped drive count from the drive's root.
    rest.remove_prefix(2);
    while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
    if (base.size() > 1 && base.back() == '/') base.pop_back();
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    base = "/";
    while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  }

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || IsSeparator(rest[i])) {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string path = base;
  for (std::string_view part : parts) {
    const std::string name = LookUp(path, part);
    if (path.empty()) {
      path = name;
    } else if (path.back() == '/') {
      path += name;
    } else {
      path += "/" + name;
    }
  }
  if (path.empty()) path = ".";
  result.path = path;
  return result;
}

}  // namespace platform
