// Fuzz target: the bytes are an archive handed to the companion PKUNZIP's
// member handling, twice: the import's reply file named, without overwrite;
// then every member, with overwrite, over what the first run left. Members
// are limited to 1 MiB so that a bomb costs little time. Whatever the
// archive holds, the output directory then holds only plain files, no
// temporary is left, and nothing appears beside it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "zip_extract.h"

namespace {

std::string g_sandbox;  // holds in.zip and out/ only
std::string g_archive;
std::string g_out;

bool OnlyPlainFiles(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (entry.path().filename().string().rfind(".pkunzip-", 0) == 0) return false;
  }
  return true;
}

std::size_t EntryCount(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::SetUpProcess();
  g_sandbox = fuzzing::MakeSandbox("unzip");
  g_archive = g_sandbox + "in.zip";
  g_out = g_sandbox + "out";
  std::filesystem::create_directory(g_out);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::WriteBytes(g_archive, data, size);
  const archivers::WriteLimits limits{.max_bytes = std::uint64_t{1} << 20};
  archivers::ExtractMembers(g_archive, g_out, {"NORTHBBS.MSG"}, false, limits);
  archivers::ExtractMembers(g_archive, g_out, {}, true, limits);
  if (!OnlyPlainFiles(g_out) || EntryCount(g_sandbox) != 2) __builtin_trap();
  fuzzing::EmptyDirectory(g_out + "/");
  return 0;
}
