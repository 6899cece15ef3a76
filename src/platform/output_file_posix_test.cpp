#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos_error.h"
#include "platform/output_file.h"
#include "support/run_program.h"

namespace platform {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Whatever holds a packet file's name and is no plain file is never written
// through, neither by a new file nor by an append: 5, and it stays as it was.
// A plain file that is another name of a file outside is replaced by a new
// one of this name alone.
TEST(OutputFileTest, OnlyPlainFilesOfItsOwnAreWritten) {
  struct Case {
    const char* what;
    std::function<void(const std::string& name, const std::string& victim)> plant;
    int create_code;  // what Create answers; OpenForAppend answers 5 unless 0
  };
  const Case cases[] = {
      {"link to a file",
       [](const std::string& n, const std::string& v) {
         ASSERT_EQ(::symlink(v.c_str(), n.c_str()), 0);
       },
       kDosAccessDenied},
      {"dangling link",
       [](const std::string& n, const std::string& v) {
         ASSERT_EQ(::symlink((v + ".new").c_str(), n.c_str()), 0);
       },
       kDosAccessDenied},
      {"directory", [](const std::string& n, const std::string&) { ::mkdir(n.c_str(), 0777); },
       kDosAccessDenied},
      {"pipe", [](const std::string& n, const std::string&) { ::mkfifo(n.c_str(), 0666); },
       kDosAccessDenied},
      {"second name of a file",
       [](const std::string& n, const std::string& v) {
         ASSERT_EQ(::link(v.c_str(), n.c_str()), 0);
       },
       kDosOk},
  };
  for (const Case& c : cases) {
    for (const char* name : {"MESSAGES.DAT", "messages.dat"}) {
      TempDir dir;
      const std::string victim = dir / "outside";
      WriteFile(victim, "precious");
      const std::string planted = dir / name;
      c.plant(planted, victim);
      struct stat before;
      ASSERT_EQ(::lstat(planted.c_str(), &before), 0);

      OutputFile out;
      EXPECT_EQ(out.Create(dir / "MESSAGES.DAT"), c.create_code) << c.what << " " << name;
      if (c.create_code != kDosOk) {
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(out.OpenForAppend(dir / "MESSAGES.DAT"), kDosAccessDenied) << c.what;
        struct stat after;
        ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
      } else {
        out.Write("packet");
        out.Close();
        EXPECT_EQ(ReadFile(planted), "packet");
        // Made a second name of the file outside again: no append to it.
        std::filesystem::remove(planted);
        ASSERT_EQ(::link(victim.c_str(), planted.c_str()), 0);
        EXPECT_EQ(out.OpenForAppend(dir / "MESSAGES.DAT"), kDosAccessDenied) << c.what;
      }
      EXPECT_EQ(ReadFile(victim), "precious") << c.what << " " << name;
      EXPECT_FALSE(std::filesystem::exists(victim + ".new")) << c.what;
    }
  }
}

TEST(OutputFileTest, CreateMakesANewFileInPlaceOfAnOldOne) {
  TempDir dir;
  WriteFile(dir / "control.dat", "an old, longer control file");
  OutputFile out;
  ASSERT_EQ(out.Create(dir / "CONTROL.DAT"), kDosOk);
  out.Write("new");
  out.Close();
  EXPECT_EQ(ReadFile(dir / "control.dat"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "CONTROL.DAT"));  // the old name kept
  EXPECT_EQ(out.Create(dir / "NODIR\\X.NDX"), kDosPathNotFound);
}

}  // namespace
}  // namespace platform
