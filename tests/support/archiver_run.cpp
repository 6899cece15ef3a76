#include "support/archiver_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>

#include "support/qwk_expect.h"

namespace testsupport {

namespace fs = std::filesystem;

ProgramResult Tool(const std::string& program, std::vector<std::string> args,
                   const std::string& cwd, std::vector<std::pair<std::string, std::string>> env) {
  return Run({program, std::move(args), std::move(env), {}, cwd, ""});
}

ProgramResult Pkzip(std::vector<std::string> args, const std::string& cwd,
                    std::vector<std::pair<std::string, std::string>> env) {
  return Tool(BinPath("PKZIP.EXE"), std::move(args), cwd, std::move(env));
}

ProgramResult Pkunzip(std::vector<std::string> args, const std::string& cwd,
                      std::vector<std::pair<std::string, std::string>> env) {
  return Tool(BinPath("PKUNZIP.EXE"), std::move(args), cwd, std::move(env));
}

void MakeZip(const std::string& path, std::vector<std::string> entries) {
  entries.insert(entries.begin(), path);
  const ProgramResult r = Tool(BinPath("zipfixture"), std::move(entries), "");
  ASSERT_EQ(r.exit_code, 0) << r.output;
}

Names Members(const std::string& archive) {
  std::istringstream listing(ZipListing(archive));
  Names names;
  std::string name;
  while (std::getline(listing, name)) names.insert(name);
  return names;
}

Names Entries(const std::string& dir) {
  Names names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

bool IsPlainFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

std::string MixedBytes(std::size_t size) {
  std::string bytes;
  bytes.reserve(size);
  std::uint32_t seed = 12345;
  for (int line = 0; bytes.size() < size; ++line) {
    if (line % 50 == 49) {
      for (int i = 0; i < 4096; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(seed >> 24));
      }
    } else {
      bytes += "Line " + std::to_string(line) + " of a message to Joe Blow about the board.\r";
    }
  }
  bytes.resize(size);
  return bytes;
}

PacketDir::PacketDir() {
  for (const std::string& name : packet) WriteFile(dir / name, "bytes of " + name);
  WriteFile(dir / "NOTES.TXT", "not for the packet");
  fs::create_directory(dir / "ra");
}

std::vector<std::string> PacketDir::ExportLine(const std::string& archive) const {
  return {"-esm", archive, "MESSAGES.DAT", "???.NDX", "PERSONAL.NDX", "CONTROL.DAT", dir / "ra"};
}

ImportDir::ImportDir() {
  fs::create_directory(cwd);
  fs::create_directory(work);
}

}  // namespace testsupport
