#include "zip_writer.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive_file.h"
#include "deflating_source.h"
#include "host_calls.h"
#include "temporary_file.h"

namespace archivers {
namespace {

void ReportZipError(const char* what, const std::string& archive_path, zip_error_t* error) {
  std::fprintf(stderr, "PKZIP: %s %s: %s\n", what, archive_path.c_str(), zip_error_strerror(error));
}

// The archive in libzip, created when missing; nullptr, with a line, when it
// cannot be read.
zip_t* OpenArchive(ArchiveFile& file, const std::string& archive_path) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = file.Source(&error);
  zip_t* za = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_CREATE, &error);
  if (za == nullptr) {
    if (source != nullptr) zip_source_free(source);
    ReportZipError("cannot open", archive_path, &error);
  }
  zip_error_fini(&error);
  return za;
}

// Adds or replaces one member, deflated by the run's compressor as libzip
// writes it; false (with a line) when the file or libzip refuses it.
bool AddMember(zip_t* za, MemberDeflater& deflater, const std::string& name) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = deflater.SourceFor(name, &error);
  zip_error_fini(&error);
  if (source == nullptr) return false;
  const zip_int64_t existing = zip_name_locate(za, name.c_str(), ZIP_FL_NOCASE);
  zip_int64_t index = existing;
  if (existing >= 0) {
    const auto at = static_cast<zip_uint64_t>(existing);
    if (zip_file_replace(za, at, source, 0) != 0 ||
        zip_file_rename(za, at, name.c_str(), ZIP_FL_ENC_GUESS) != 0) {
      index = -1;
    }
  } else {
    index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_GUESS);
  }
  // The member's method is the source's own, deflate, even where the member
  // it replaces was stored or bzip2: libzip then copies the data as it is.
  if (index < 0 ||
      zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0) {
    if (index < 0) zip_source_free(source);
    std::fprintf(stderr, "PKZIP: cannot add %s: %s\n", name.c_str(), zip_strerror(za));
    return false;
  }
  std::printf("  %s: %s\n", existing >= 0 ? "Updating" : "Adding", name.c_str());
  return true;
}

}  // namespace

long long CountMembers(const std::string& archive_path) {
  int code = 0;
  zip_t* za = zip_open(archive_path.c_str(), ZIP_RDONLY, &code);
  if (za == nullptr) return -1;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  zip_discard(za);
  return n;
}

PackResult AddToArchive(const std::string& archive_path, const std::vector<std::string>& files,
                        int level) {
  PackResult result;
  const EntryKind kind = TargetKindOf(archive_path);
  if (kind != EntryKind::kMissing && kind != EntryKind::kPlainFile) {
    std::fprintf(stderr, "PKZIP: %s is not a file\n", archive_path.c_str());
    return result;
  }
  // Outlives zip_close and zip_discard, which read and write through it.
  ArchiveFile file(archive_path);
  if (!file.Open()) {
    std::fprintf(stderr, "PKZIP: cannot open %s: %s\n", archive_path.c_str(), std::strerror(errno));
    return result;
  }
  zip_t* za = OpenArchive(file, archive_path);
  if (za == nullptr) return result;
  MemberDeflater deflater(level);  // outlives zip_close and zip_discard, which use it
  for (const std::string& name : files) {
    if (!AddMember(za, deflater, name)) {
      zip_discard(za);
      return result;
    }
  }
  const zip_int64_t entries = zip_get_num_entries(za, 0);
  if (zip_close(za) != 0) {
    ReportZipError("cannot write", archive_path, zip_get_error(za));
    zip_discard(za);
    return result;
  }
  // The renamed archive and its directory entry on the disk, so that deleting
  // the packed files afterwards cannot lose them.
  if (!SyncPathToDisk(archive_path)) {
    std::fprintf(stderr, "PKZIP: cannot sync %s to disk: %s\n", archive_path.c_str(),
                 std::strerror(errno));
    return result;
  }
  result.written = true;
  result.entries = entries;
  return result;
}

}  // namespace archivers
