#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "support/run_program.h"

namespace platform {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// A directory holding one entry of every kind: a plain file, a directory, a
// link to each, a dangling link.
struct EveryKind {
  TempDir dir;
  EveryKind() {
    WriteFile(dir / "FILE.MSG", "f");
    ::mkdir((dir / "DIR.MSG").c_str(), 0777);
    ::symlink((dir / "FILE.MSG").c_str(), (dir / "TOFILE.MSG").c_str());
    ::symlink((dir / "DIR.MSG").c_str(), (dir / "TODIR.MSG").c_str());
    ::symlink((dir / "GONE").c_str(), (dir / "dangling.msg").c_str());
  }
};

TEST(EntryKindTest, LinksAreNeverFollowed) {
  EveryKind k;
  struct Case {
    const char* name;
    EntryKind kind;
  };
  const Case cases[] = {
      {"file.msg", EntryKind::kPlainFile}, {"DIR.MSG", EntryKind::kDirectory},
      {"TOFILE.MSG", EntryKind::kOther},   {"TODIR.MSG", EntryKind::kOther},
      {"DANGLING.MSG", EntryKind::kOther}, {"NONE.MSG", EntryKind::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryKindOf(k.dir / c.name), c.kind) << c.name;
    EXPECT_EQ(EntryExists(k.dir / c.name), c.kind != EntryKind::kNone) << c.name;
  }
  EXPECT_EQ(ListFiles(k.dir.path(), "*.MSG"), std::vector<std::string>{"FILE.MSG"});
  EXPECT_EQ(ListOtherEntries(k.dir.path(), "*.MSG"),
            (std::vector<std::string>{"DIR.MSG", "TODIR.MSG", "TOFILE.MSG", "dangling.msg"}));
}

// Erasing inside a directory goes through the directory itself: a link in
// its place is no directory, a link or directory inside it no plain file.
TEST(EraseFileInDirectoryTest, ErasesOnlyPlainFilesDirectlyInside) {
  EveryKind k;
  TempDir elsewhere;
  WriteFile(elsewhere / "FILE.MSG", "keep");
  ::symlink(elsewhere.path().c_str(), (k.dir / "LINKDIR").c_str());
  struct Case {
    std::string dir, name;
    int code;
  };
  const Case cases[] = {
      {k.dir / "LINKDIR", "FILE.MSG", kDosPathNotFound},
      {k.dir / "NODIR", "FILE.MSG", kDosPathNotFound},
      {k.dir.path(), "TOFILE.MSG", kDosAccessDenied},
      {k.dir.path(), "DIR.MSG", kDosAccessDenied},
      {k.dir.path(), "DANGLING.MSG", kDosAccessDenied},
      {k.dir.path(), "NONE.MSG", kDosFileNotFound},
      {k.dir.path(), "File.Msg", kDosOk},  // case-blind
  };
  for (const Case& c : cases) EXPECT_EQ(EraseFileInDirectory(c.dir, c.name), c.code) << c.name;
  EXPECT_EQ(ReadFile(elsewhere / "FILE.MSG"), "keep");
  EXPECT_FALSE(std::filesystem::exists(k.dir / "FILE.MSG"));
  EXPECT_TRUE(std::filesystem::is_symlink(k.dir / "TOFILE.MSG"));
  EXPECT_TRUE(std::filesystem::is_directory(k.dir / "DIR.MSG"));
}

// Erasing the files a test accepts takes plain files only, hidden ones and
// any name included, and nothing a link leads to; links and directories stay.
TEST(EraseFilesInDirectoryTest, ErasesWantedPlainFilesAndNothingElse) {
  EveryKind k;
  TempDir elsewhere;
  WriteFile(elsewhere / "OUT.TXT", "keep");
  WriteFile(k.dir / ".hidden.tmp", "h");
  WriteFile(k.dir / "other name", "o");
  WriteFile(k.dir / "NOT.WANTED", "n");
  WriteFile(k.dir / "DIR.MSG/INNER", "i");
  ::symlink((elsewhere / "OUT.TXT").c_str(), (k.dir / "OUT.LNK").c_str());
  ::symlink(elsewhere.path().c_str(), (k.dir / "LINKDIR").c_str());
  const auto all_but_one = [](std::string_view name) { return name != "NOT.WANTED"; };
  EXPECT_EQ(EraseFilesInDirectory(k.dir / "LINKDIR", all_but_one), kDosPathNotFound);
  EXPECT_EQ(EraseFilesInDirectory(k.dir / "NODIR", all_but_one), kDosPathNotFound);
  EXPECT_EQ(EraseFilesInDirectory(k.dir.path(), all_but_one), kDosOk);
  EXPECT_EQ(ReadFile(k.dir / "NOT.WANTED"), "n");
  for (const char* gone : {"FILE.MSG", ".hidden.tmp", "other name"})
    EXPECT_FALSE(std::filesystem::exists(k.dir / gone)) << gone;
  for (const char* kept : {"OUT.LNK", "LINKDIR", "TOFILE.MSG", "dangling.msg"})
    EXPECT_TRUE(std::filesystem::is_symlink(k.dir / kept)) << kept;
  EXPECT_EQ(ReadFile(k.dir / "DIR.MSG/INNER"), "i");
  EXPECT_EQ(ReadFile(elsewhere / "OUT.TXT"), "keep");
}

}  // namespace
}  // namespace platform
