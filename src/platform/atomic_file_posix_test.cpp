#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "support/run_program.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Names from a script: the test knows the temporary name before it is made.
std::uint64_t g_names[4];
int g_next_name = 0;
std::uint64_t ScriptedName() {
  return g_names[g_next_name++ % 4];
}

bool PutInPlace(AtomicFile& file, const std::string& bytes,
                AtomicFile::NameSource names = &AtomicFile::RandomName) {
  const int fd = file.Create(names);
  if (fd < 0) return false;
  BufferedFdWriter out(fd);
  out.Put(bytes);
  if (!out.Flush()) {
    file.Discard(fd);
    return false;
  }
  return file.Commit(fd);
}

std::size_t EntriesIn(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(AtomicFile, ReplacesAnExistingFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string target = dir / "report.json";
  WriteFile(target, std::string(100000, 'x'));
  AtomicFile file;
  ASSERT_TRUE(file.Prepare(target));
  // More than one buffer's worth, so the writer writes in several pieces.
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += std::to_string(i) + ",";
  ASSERT_TRUE(PutInPlace(file, bytes));
  EXPECT_EQ(ReadFile(target), bytes);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
  ASSERT_TRUE(PutInPlace(file, "short"));
  EXPECT_EQ(ReadFile(target), "short");
}

TEST(AtomicFile, TemporaryNamesAreUnpredictable) {
  TempDir dir;
  AtomicFile a;
  ASSERT_TRUE(a.Prepare(dir / "r.json"));
  const int fd = a.Create();
  ASSERT_GE(fd, 0);
  const std::string first = a.TemporaryPath();
  a.Discard(fd);
  const int fd2 = a.Create();
  ASSERT_GE(fd2, 0);
  EXPECT_NE(a.TemporaryPath(), first);
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(dir.path()));
  a.Discard(fd2);
  EXPECT_EQ(EntriesIn(dir.path()), 0u);
}

TEST(AtomicFile, LinkPlantedAtTheTemporaryNameIsPassedOverNotFollowed) {
  TempDir dir;
  const std::string victim = dir / "victim";
  WriteFile(victim, "keep me");
  AtomicFile file;
  ASSERT_TRUE(file.Prepare(dir / "report.json"));
  // Learn the name the first scripted value gives, then plant links there.
  g_names[0] = 0x1111;
  g_names[1] = 0x2222;
  g_next_name = 0;
  const int probe = file.Create(&ScriptedName);
  ASSERT_GE(probe, 0);
  const std::string planted = file.TemporaryPath();
  file.Discard(probe);
  ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

  g_next_name = 0;
  ASSERT_TRUE(PutInPlace(file, "{}\n", &ScriptedName));
  EXPECT_EQ(ReadFile(dir / "report.json"), "{}\n");
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_TRUE(fs::is_symlink(planted));  // another's file is not ours to remove
  EXPECT_EQ(EntriesIn(dir.path()), 3u);
}

TEST(AtomicFile, FailuresLeaveTheTargetAsItWas) {
  TempDir dir;
  AtomicFile no_dir;
  ASSERT_TRUE(no_dir.Prepare(dir / "missing/report.json"));
  EXPECT_EQ(no_dir.Create(), -1);
  EXPECT_EQ(errno, ENOENT);

  // A directory in the target's place cannot be renamed over.
  fs::create_directory(dir / "report.json");
  WriteFile(dir / "report.json/inside", "x");
  AtomicFile onto_dir;
  ASSERT_TRUE(onto_dir.Prepare(dir / "report.json"));
  EXPECT_FALSE(PutInPlace(onto_dir, "{}"));
  EXPECT_EQ(ReadFile(dir / "report.json/inside"), "x");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);

  AtomicFile bad;
  EXPECT_FALSE(bad.Prepare(""));
  EXPECT_FALSE(bad.Prepare(dir / "ends-in/"));
  EXPECT_EQ(bad.Create(), -1);
}

}  // namespace
}  // namespace platform
