// The companion archivers run as the program runs them, for the end-to-end
// tests: the tools with their arguments in a directory, hand-made archives
// from zipfixture, and the directories an export and an import give them.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace testsupport {

using Names = std::set<std::string>;

ProgramResult Tool(const std::string& program, std::vector<std::string> args,
                   const std::string& cwd,
                   std::vector<std::pair<std::string, std::string>> env = {});
ProgramResult Pkzip(std::vector<std::string> args, const std::string& cwd,
                    std::vector<std::pair<std::string, std::string>> env = {});
ProgramResult Pkunzip(std::vector<std::string> args, const std::string& cwd,
                      std::vector<std::pair<std::string, std::string>> env = {});

// Writes an archive with exactly these members ("file:NAME:TEXT",
// "link:NAME:TARGET", "dir:NAME", "zeros:NAME:SIZE:METHOD").
void MakeZip(const std::string& path, std::vector<std::string> entries);

// The member names of an archive (unzip's and libzip's, which must agree).
Names Members(const std::string& archive);
// The names in a directory.
Names Entries(const std::string& dir);
// Whether there is an entry of that name, a dangling link too.
bool Exists(const std::string& path);
// Whether the entry is a plain file (a link to one is not).
bool IsPlainFile(const std::string& path);

// Message text and binary noise in turns, from a fixed seed: bytes that
// deflate well and bytes that do not, past every internal piece size.
std::string MixedBytes(std::size_t size);

// A target directory holding an export's packet files and a note that is
// not one of them, and a directory standing for the board's RA directory.
struct PacketDir {
  TempDir dir;
  const Names packet = {"MESSAGES.DAT", "001.NDX", "002.ndx", "PERSONAL.NDX", "CONTROL.DAT"};
  PacketDir();
  std::vector<std::string> ExportLine(const std::string& archive) const;
};

// A current directory with the import's work directory DM.WRK in it, inside
// a parent that nothing may reach.
struct ImportDir {
  TempDir root;
  std::string cwd = root / "bbs";
  std::string work = cwd + "/DM.WRK";
  ImportDir();
};

}  // namespace testsupport
