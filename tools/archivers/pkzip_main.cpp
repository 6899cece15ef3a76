// PKZIP [-e{x|n|f|s}] [-m] ARCHIVE SPEC...
// Packs the files of the current directory that the SPECs name into ARCHIVE.
// -ex to -es choose compression from best to fastest; -m deletes each packed
// file once the archive is safely written under its own name. Exits 0 when
// the archive holds at least one file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "host_calls.h"
#include "packet_files.h"
#include "temporary_file.h"
#include "zip_writer.h"

namespace archivers {
namespace {

constexpr OptionRule kRules[] = {{'e', "xnfs"}, {'m', ""}};

// igzip has three levels: -es and -ef take the fastest, -en the middle one
// and -ex the best.
int DeflateLevel(char e_value) {
  switch (e_value) {
    case 'x':
      return 3;
    case 's':
    case 'f':
      return 1;
    default:
      return 2;
  }
}

void DeletePacked(const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    if (!RemoveFile(name)) {
      std::fprintf(stderr, "PKZIP: cannot delete %s: %s\n", name.c_str(), std::strerror(errno));
    }
  }
  std::printf("  Moved %zu file(s) into the archive\n", files.size());
}

int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv, kRules);
  int exit_code = kExitOk;
  const std::string archive_path =
      ArchivePathOf(line, "PKZIP", "[-e{x|n|f|s}] [-m] ARCHIVE SPEC...", exit_code);
  if (archive_path.empty()) return exit_code;
  // Before the files are chosen: a stale temporary is no file to pack.
  RemoveStaleTemporaries(DirectoryOf(archive_path), "pkzip");
  const std::string& archive_word = line.words.front();
  const std::vector<std::string> specs(line.words.begin() + 1, line.words.end());
  const std::vector<std::string> files = ChooseFiles(specs, archive_path);
  if (files.empty()) {
    const long long held = CountMembers(archive_path);
    std::printf("Nothing to add to %s\n", archive_word.c_str());
    return held > 0 ? kExitOk : kExitNothing;
  }

  const auto e = line.options.find('e');
  const PackResult packed =
      AddToArchive(archive_path, files, DeflateLevel(e == line.options.end() ? 'n' : e->second));
  const bool move = line.options.count('m') != 0;
  if (!packed.written) {
    std::printf("Archive %s not written%s\n", archive_word.c_str(), move ? "; the files stay" : "");
    return kExitFailed;
  }
  std::printf("Archive %s holds %lld file(s)\n", archive_word.c_str(), packed.entries);
  if (move) DeletePacked(files);
  return packed.entries > 0 ? kExitOk : kExitNothing;
}

}  // namespace
}  // namespace archivers

int main(int argc, char** argv) {
  archivers::LineBufferOutput();
  archivers::PrepareTemporaryFiles();
  return archivers::Run(argc, argv);
}
