// PKUNZIP [-o] [-lBYTES] ARCHIVE [DIR] [SPEC...]
// Extracts the members of ARCHIVE that the SPECs match (all when none is
// given) into DIR: the first word after ARCHIVE that ends in a separator or
// names an existing directory, else the current directory. -o overwrites;
// without it an existing file is kept. -l sets the largest member size in
// bytes (32 MiB by default). Exits 0 when at least one file was extracted.
#include <cstdio>
#include <string_view>

#include "command_line.h"
#include "temporary_file.h"
#include "zip_extract.h"

namespace archivers {
namespace {

constexpr OptionRule kRules[] = {{'o', ""}, {'l', "", true}};
constexpr std::string_view kUsage = "[-o] [-lBYTES] ARCHIVE [DIR] [SPEC...]";

bool EndsInSeparator(const std::string& word) {
  return !word.empty() && (word.back() == '/' || word.back() == '\\');
}

int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv, kRules);
  int exit_code = kExitOk;
  const std::string archive_path = ArchivePathOf(line, "PKUNZIP", kUsage, exit_code);
  if (archive_path.empty()) return exit_code;

  std::string dir = ".";
  bool dir_chosen = false;
  std::vector<std::string> specs;
  for (std::size_t i = 1; i < line.words.size(); ++i) {
    const std::string& word = line.words[i];
    if (!dir_chosen) {
      const std::string path = HostPathOf(word);
      if (EndsInSeparator(word) || (!path.empty() && IsDirectory(path))) {
        if (path.empty() || !IsDirectory(path)) {
          std::fprintf(stderr, "PKUNZIP: no such directory %s\n", word.c_str());
          return kExitFailed;
        }
        dir = path;
        dir_chosen = true;
        continue;
      }
    }
    specs.push_back(word);
  }

  RemoveStaleTemporaries(dir, "pkunzip");
  WriteLimits limits;
  if (const auto l = line.numbers.find('l'); l != line.numbers.end()) limits.max_bytes = l->second;
  const ExtractResult result =
      ExtractMembers(archive_path, dir, specs, line.options.count('o') != 0, limits);
  if (!result.opened || result.damaged > 0 || result.failed > 0) return kExitFailed;
  if (result.extracted == 0) {
    std::printf("No file extracted\n");
    return kExitNothing;
  }
  std::printf("%d file(s) extracted\n", result.extracted);
  return kExitOk;
}

}  // namespace
}  // namespace archivers

int main(int argc, char** argv) {
  archivers::LineBufferOutput();
  archivers::PrepareTemporaryFiles();
  return archivers::Run(argc, argv);
}
