// zipfixture ARCHIVE ENTRY...
// Test-side helper: writes a zip archive whose members are exactly as given,
// hostile ones included, so the archivers' tests need no other zip tool.
// ENTRY is one of
//   file:NAME:TEXT   a stored file member NAME holding TEXT
//   link:NAME:TARGET a Unix symbolic link member NAME pointing at TARGET
//   dir:NAME         a directory member NAME
//   zeros:NAME:COUNT:METHOD
//                    a file member NAME of COUNT zero bytes, compressed with
//                    METHOD "deflate" or "bzip2": a large member in a small
//                    archive, made without the large file ever being written
// NAME is stored byte for byte: "../x" and "/etc/x" stay as they are.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A libzip source of a count of zero bytes, read piece by piece.
struct Zeros {
  zip_uint64_t count = 0;
  zip_uint64_t given = 0;
  zip_error_t error{};
};

zip_int64_t ZerosCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* zeros = static_cast<Zeros*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      zeros->given = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t n = std::min(length, zeros->count - zeros->given);
      std::memset(data, 0, n);
      zeros->given += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = zeros->count;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&zeros->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&zeros->error);
      delete zeros;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&zeros->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// "NAME:COUNT:METHOD" as a member of zero bytes.
bool AddZeros(zip_t* za, std::string_view rest) {
  const auto first = rest.find(':');
  const auto second = first == std::string_view::npos ? first : rest.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string name(rest.substr(0, first));
  const std::string count(rest.substr(first + 1, second - first - 1));
  const std::string_view method = rest.substr(second + 1);
  const zip_int32_t compression = method == "bzip2" ? ZIP_CM_BZIP2 : ZIP_CM_DEFLATE;
  if (method != "bzip2" && method != "deflate") return false;
  auto* zeros = new Zeros;
  zeros->count = std::strtoull(count.c_str(), nullptr, 10);
  zip_error_init(&zeros->error);
  zip_source_t* source = zip_source_function(za, ZerosCallback, zeros);
  if (source == nullptr) {
    delete zeros;
    return false;
  }
  const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_RAW);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  return zip_set_file_compression(za, static_cast<zip_uint64_t>(index), compression, 9) == 0;
}

// entry points into argv, which lives until the archive is written, so its
// text can serve as the member's data without a copy.
bool AddEntry(zip_t* za, const char* argument) {
  const std::string_view entry = argument;
  const auto colon = entry.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = entry.substr(0, colon);
  const std::string_view rest = entry.substr(colon + 1);
  if (kind == "dir") return zip_dir_add(za, std::string(rest).c_str(), ZIP_FL_ENC_RAW) >= 0;
  if (kind == "zeros") return AddZeros(za, rest);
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
  // Unix file type bits as a Unix member records them (S_IFLNK, S_IFREG),
  // spelled out: the Windows C run-time knows no links.
  const unsigned mode = kind == "link" ? (0120000u | 0777) : (0100000u | 0644);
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
