// zipfixture ARCHIVE ENTRY...
// Test-side helper: writes a zip archive whose members are exactly as given,
// hostile ones included, so the archivers' tests need no other zip tool.
// ENTRY is one of
//   file:NAME:TEXT   a stored file member NAME holding TEXT
//   link:NAME:TARGET a Unix symbolic link member NAME pointing at TARGET
//   dir:NAME         a directory member NAME
// NAME is stored byte for byte: "../x" and "/etc/x" stay as they are.
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// entry points into argv, which lives until the archive is written, so its
// text can serve as the member's data without a copy.
bool AddEntry(zip_t* za, const char* argument) {
  const std::string_view entry = argument;
  const auto colon = entry.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = entry.substr(0, colon);
  const std::string_view rest = entry.substr(colon + 1);
  if (kind == "dir") return zip_dir_add(za, std::string(rest).c_str(), ZIP_FL_ENC_RAW) >= 0;
  const auto second = rest.find(':');
  if (second == std::string_view::npos || (kind != "file" && kind != "link")) return false;
  const std::string name(rest.substr(0, second));
  const std::string_view data = rest.substr(second + 1);
  zip_source_t* source = zip_source_buffer(za, data.data(), data.size(), 0);
  if (source == nullptr) return false;
  const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_RAW);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  const auto at = static_cast<zip_uint64_t>(index);
  zip_set_file_compression(za, at, ZIP_CM_STORE, 0);
  const mode_t mode = kind == "link" ? (S_IFLNK | 0777) : (S_IFREG | 0644);
  return zip_file_set_external_attributes(za, at, 0, ZIP_OPSYS_UNIX,
                                          static_cast<zip_uint32_t>(mode) << 16) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "Usage: zipfixture ARCHIVE ENTRY...\n");
    return 1;
  }
  int code = 0;
  zip_t* za = zip_open(argv[1], ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (za == nullptr) {
    std::fprintf(stderr, "zipfixture: cannot open %s (libzip error %d)\n", argv[1], code);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (!AddEntry(za, argv[i])) {
      std::fprintf(stderr, "zipfixture: cannot add %s: %s\n", argv[i], zip_strerror(za));
      zip_discard(za);
      return 1;
    }
  }
  if (zip_close(za) != 0) {
    std::fprintf(stderr, "zipfixture: cannot write %s: %s\n", argv[1], zip_strerror(za));
    zip_discard(za);
    return 1;
  }
  return 0;
}
