#include "zip_extract.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "host_calls.h"
#include "member_file.h"
#include "platform/charset.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "text/text_helpers.h"

namespace archivers {
namespace {

constexpr zip_uint32_t kDosDirectory = 0x10;
constexpr zip_uint32_t kDosVolumeLabel = 0x08;

// Whether the member's external attributes let it be a plain file: for a
// Unix-made archive the file type in the high 16 bits (0 when not set), for
// others the DOS attribute bits.
bool IsPlainFileMember(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
  if (attributes & (kDosDirectory | kDosVolumeLabel)) return false;
  if (opsys == ZIP_OPSYS_UNIX) {
    // The Unix file type bits (S_IFMT, S_IFREG), spelled out: they are the
    // zip format's, whatever the host.
    const zip_uint32_t type = (attributes >> 16) & 0170000;
    return type == 0 || type == 0100000;
  }
  return true;
}

bool UsableFileName(const std::string& base) {
  return !base.empty() && base != "." && base != "..";
}

bool Selected(const std::vector<std::string>& specs, const std::string& base,
              std::vector<bool>& spec_matched) {
  if (specs.empty()) return true;
  const std::string dos_name = platform::HostTextToCp437(base);
  bool selected = false;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (platform::WildcardMatch(platform::HostTextToCp437(specs[i]), dos_name)) {
      spec_matched[i] = true;
      selected = true;
    }
  }
  return selected;
}

// The member's data in pieces; false, with what went wrong in error, when
// libzip finds it damaged (a CRC or inflate error shows at the latest when
// the last piece is read). A sink that refuses a piece ends the reading.
bool ReadMember(zip_t* za, zip_uint64_t index, const std::function<bool(std::string_view)>& sink,
                std::string& error) {
  zip_file_t* file = zip_fopen_index(za, index, 0);
  if (file == nullptr) {
    error = zip_strerror(za);
    return false;
  }
  char buffer[1 << 15];
  bool ok = true;
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      error = zip_file_strerror(file);
      ok = false;
    }
    if (n <= 0 || !sink(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
  }
  zip_fclose(file);
  return ok;
}

// The name to write in dir for a member's base name: an entry there that
// matches it case-blind, as DOS would see one file, else the base name.
std::string EntryName(const std::string& dir, const std::string& base) {
  const platform::HostPath host = platform::ResolveDosPath(platform::HostTextToCp437(dir) + "/" +
                                                           platform::HostTextToCp437(base));
  if (host.error != 0) return base;
  const auto slash = host.path.rfind('/');
  return slash == std::string::npos ? host.path : host.path.substr(slash + 1);
}

// The form in which two base names are one file name to DOS.
std::string NameKey(const std::string& base) {
  return text::UpperCase(platform::HostTextToCp437(base));
}

void ExtractOne(zip_t* za, zip_uint64_t index, const std::string& name, const std::string& dir,
                bool overwrite, const WriteLimits& limits, ExtractResult& result) {
  const std::string base = EntryName(dir, BaseName(name));
  std::string error;
  const MemberWrite written = WriteMemberFile(dir, base, overwrite, limits, [&](const auto& sink) {
    return ReadMember(za, index, sink, error);
  });
  switch (written) {
    case MemberWrite::kWritten:
      std::printf("  Extracting: %s\n", base.c_str());
      ++result.extracted;
      break;
    case MemberWrite::kKept:
      std::printf("  Kept: %s exists already\n", base.c_str());
      break;
    case MemberWrite::kDamaged:
      std::fprintf(stderr, "PKUNZIP: %s is damaged: %s\n", name.c_str(), error.c_str());
      ++result.damaged;
      break;
    case MemberWrite::kFailed:
    case MemberWrite::kTooLarge:
    case MemberWrite::kNoRoom:
      ++result.failed;
      break;
  }
}

// The archive for reading, checked for consistency; nullptr, with a line,
// when it is missing, no file, or damaged.
zip_t* OpenArchive(const std::string& archive_path) {
  const EntryKind kind = TargetKindOf(archive_path);
  if (kind == EntryKind::kMissing) {
    std::fprintf(stderr, "PKUNZIP: cannot find %s: %s\n", archive_path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  if (kind != EntryKind::kPlainFile) {
    std::fprintf(stderr, "PKUNZIP: %s is not a file\n", archive_path.c_str());
    return nullptr;
  }
  int code = 0;
  zip_t* za = zip_open(archive_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (za == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::fprintf(stderr, "PKUNZIP: cannot read %s: %s\n", archive_path.c_str(),
                 zip_error_strerror(&error));
    zip_error_fini(&error);
  }
  return za;
}

}  // namespace

std::string BaseName(const std::string& member_name) {
  const auto cut = member_name.find_last_of("/\\");
  return cut == std::string::npos ? member_name : member_name.substr(cut + 1);
}

ExtractResult ExtractMembers(const std::string& archive_path, const std::string& dir,
                             const std::vector<std::string>& specs, bool overwrite,
                             const WriteLimits& limits) {
  ExtractResult result;
  zip_t* za = OpenArchive(archive_path);
  if (za == nullptr) return result;
  result.opened = true;
  std::vector<bool> spec_matched(specs.size(), false);
  // Base names already taken by an earlier member (name key -> its member
  // name), extracted or not: a later member of the same name must not stand
  // in for the one listed first.
  std::map<std::string, std::string> names_taken;
  const zip_int64_t entries = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw_name = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    const std::string name = raw_name == nullptr ? "" : raw_name;
    const std::string base = BaseName(name);
    if (!Selected(specs, base, spec_matched)) continue;
    if (!UsableFileName(base) || !IsPlainFileMember(za, index)) {
      if (UsableFileName(base)) names_taken.emplace(NameKey(base), name);
      std::printf("  Passed over: %s is no plain file\n", name.c_str());
      continue;
    }
    const auto [first, is_first] = names_taken.emplace(NameKey(base), name);
    if (!is_first) {
      std::printf("  Passed over: %s, the name of %s before it\n", name.c_str(),
                  first->second.c_str());
      continue;
    }
    ExtractOne(za, index, name, dir, overwrite, limits, result);
  }
  zip_discard(za);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (!spec_matched[i]) std::printf("  No member matches %s\n", specs[i].c_str());
  }
  return result;
}

}  // namespace archivers
