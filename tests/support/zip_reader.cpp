#include "support/zip_reader.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace testsupport {
namespace {

// Reads every member through libzip into read.members; the first refusal
// goes to read.libzip_error.
void ReadWithLibzip(const std::string& archive, ZipRead& read) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (za == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    read.libzip_error = std::string("open: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return;
  }
  const zip_int64_t entries = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < entries && read.libzip_error.empty(); ++i) {
    const auto at = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_file_t* file = zip_stat_index(za, at, 0, &st) == 0 ? zip_fopen_index(za, at, 0) : nullptr;
    if (file == nullptr) {
      read.libzip_error = std::string("member ") + std::to_string(i) + ": " + zip_strerror(za);
      break;
    }
    ZipMemberRead& member = read.members[st.name];
    member.method = st.comp_method;
    char piece[65536];
    zip_int64_t n;
    while ((n = zip_fread(file, piece, sizeof piece)) > 0) {
      member.bytes.append(piece, static_cast<std::size_t>(n));
    }
    if (n < 0) read.libzip_error = std::string(st.name) + ": " + zip_file_strerror(file);
    zip_fclose(file);
  }
  zip_discard(za);
}

}  // namespace

ZipRead ReadZip(const std::string& archive) {
  ZipRead read;
  read.unzip_passed = true;
  if (const auto tested = UnzipTest(archive)) {
    read.unzip_passed = tested->first;
    read.unzip_output = tested->second;
  }
  ReadWithLibzip(archive, read);
  return read;
}

}  // namespace testsupport
