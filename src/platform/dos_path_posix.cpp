#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

std::string UpperDos(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) c = static_cast<char>(CountryUpperCase(static_cast<std::uint8_t>(c)));
  return out;
}

// A name in a host directory, "" being the current one.
std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A directory entry with its name as DOS compares it.
struct Entry {
  std::string name;  // the host name
  std::string key;   // code page 437, upper-cased
};

// The entry that the DOS name names among a directory's entries: as spelled
// when it is there, else the first case-blind match in byte order, else the
// spelling itself (a new file is created as the program spells it).
std::string BestMatch(const std::vector<Entry>& entries, std::string_view dos_name,
                      const std::string& spelled) {
  const std::string key = UpperDos(dos_name);
  const std::string* best = nullptr;
  for (const Entry& e : entries) {
    if (e.name == spelled) return spelled;
    if (e.key == key && (best == nullptr || e.name < *best)) best = &e.name;
  }
  return best != nullptr ? *best : spelled;
}

std::vector<Entry> ReadEntries(const std::string& dir) {
  std::vector<Entry> entries;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return entries;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string key = UpperDos(HostTextToCp437(name));
    entries.push_back({std::move(name), std::move(key)});
  }
  ::closedir(d);
  return entries;
}

// The entry of dir that the DOS name names: as spelled when it exists, else
// looked up case-blind among the directory's entries.
std::string LookUp(const std::string& dir, std::string_view dos_name) {
  const std::string spelled = Cp437ToHostName(dos_name);
  if (dos_name == "." || dos_name == ".." || Exists(Join(dir, spelled))) return spelled;
  return BestMatch(ReadEntries(dir), dos_name, spelled);
}

struct Snapshot {
  std::string dos_dir;   // as given
  std::string host_dir;  // "" for the current directory
  std::vector<Entry> entries;
  bool in_use = false;
};

Snapshot& LiveSnapshot() {
  static Snapshot snapshot;
  return snapshot;
}

// The path inside the live snapshot's directory, when dos_path is one.
std::optional<std::string> FromSnapshot(std::string_view dos_path) {
  const Snapshot& s = LiveSnapshot();
  if (!s.in_use || dos_path.size() <= s.dos_dir.size() || !dos_path.starts_with(s.dos_dir)) {
    return {};
  }
  const std::string_view name = dos_path.substr(s.dos_dir.size());
  if (name.find_first_of("\\/:") != std::string_view::npos || name == "." || name == "..") {
    return {};
  }
  return Join(s.host_dir, BestMatch(s.entries, name, Cp437ToHostName(name)));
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

DirectorySnapshot::DirectorySnapshot(std::string_view dos_dir) {
  Snapshot& s = LiveSnapshot();
  if (s.in_use) return;
  const HostPath dir = ResolveDosPath(dos_dir);
  if (dir.error != 0) return;
  s.dos_dir = dos_dir;
  s.host_dir = dos_dir.empty() ? std::string() : dir.path;
  s.entries = ReadEntries(s.host_dir);
  s.in_use = active_ = true;
}

DirectorySnapshot::~DirectorySnapshot() {
  if (active_) LiveSnapshot() = Snapshot{};
}

void NoteFileCreated(const std::string& host_path) {
  Snapshot& s = LiveSnapshot();
  if (!s.in_use) return;
  const auto slash = host_path.rfind('/');
  std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  if (Join(s.host_dir, name) != host_path) return;
  const bool known = std::any_of(s.entries.begin(), s.entries.end(),
                                 [&name](const Entry& e) { return e.name == name; });
  if (!known) {
    std::string key = UpperDos(HostTextToCp437(name));
    s.entries.push_back({std::move(name), std::move(key)});
  }
}

void NoteDirectoriesChanged() {
  LiveSnapshot().in_use = false;
}

HostPath ResolveDosPath(std::string_view dos_path) {
  HostPath result;
  if (std::optional<std::string> in_snapshot = FromSnapshot(dos_path)) {
    result.path = std::move(*in_snapshot);
    return result;
  }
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
  // A path that exists as spelled resolves to itself, component by
  // component: one look answers for all of them (a board file is opened
  // many times a run, each time by its full path).
  std::string spelled = base;
  for (std::string_view part : parts) spelled = Join(spelled, Cp437ToHostName(part));
  if (!parts.empty() && Exists(spelled)) {
    result.path = std::move(spelled);
    return result;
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
  if (path.empty()) path.push_back('.');
  result.path = path;
  return result;
}

std::string HostBaseName(std::string_view host_path) {
  const std::size_t slash = host_path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? host_path : host_path.substr(slash + 1));
}

}  // namespace platform
