// The companion archivers end to end, what only POSIX shows: a child's peak
// memory (getrusage), a process id known to be gone (fork), SIGKILL and
// SIGTERM in the middle of the writes, and links planted in the way.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/archiver_run.h"
#include "support/run_program.h"
#include "support/zip_reader.h"

namespace {

using testsupport::Entries;
using testsupport::ImportDir;
using testsupport::MakeZip;
using testsupport::Members;
using testsupport::MixedBytes;
using testsupport::Names;
using testsupport::PacketDir;
using testsupport::Pkunzip;
using testsupport::Pkzip;
using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Tool;
using testsupport::WriteFile;

// The peak resident memory of the largest child waited for so far, in KiB.
long LargestChildKib() {
  struct rusage usage;
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// Writes block times over into path. A child shares this process's pages
// until it starts its program, and they count in its peak, so the test
// holds no more than the block.
void WriteRepeated(const std::string& path, const std::string& block, int times) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < times; ++i)
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  ASSERT_TRUE(out.good()) << path;
}

TEST(PkzipTest, MemoryDoesNotGrowWithTheMember) {
  const std::string block = MixedBytes(1024 * 1024);
  TempDir small_dir;
  WriteFile(small_dir / "MESSAGES.DAT", block.substr(0, 64 * 1024));
  ASSERT_EQ(Pkzip({"-es", "P.QWK", "MESSAGES.DAT"}, small_dir.path()).exit_code, 0);
  const long small_kib = LargestChildKib();
  TempDir large_dir;
  WriteRepeated(large_dir / "MESSAGES.DAT", block, 32);
  ASSERT_EQ(Pkzip({"-es", "P.QWK", "MESSAGES.DAT"}, large_dir.path()).exit_code, 0);
  // A member held whole would add its 32 MiB at least.
  EXPECT_LT(LargestChildKib() - small_kib, 8 * 1024);
  EXPECT_TRUE(testsupport::ReadZip(large_dir / "P.QWK").Sound());
}

// The archivers' temporary files in a directory, as a listing shows them.
Names Temporaries(const std::string& dir) {
  Names names;
  for (const std::string& name : Entries(dir))
    if (name.starts_with(".pkzip-") || name.starts_with(".pkunzip-")) names.insert(name);
  return names;
}

Names Without(Names names, const Names& gone) {
  for (const std::string& name : gone) names.erase(name);
  return names;
}

// A packer or unpacker stopped in the middle of its writes: killed, it
// leaves its temporary file and never a half archive or member under a real
// name, and its next run removes the temporary; interrupted (SIGTERM), it
// removes the temporary itself. Either way the next run does the whole job.
TEST(ArchiverInterruptTest, StoppedMidWriteLeavesNoHalfFileAndTheNextRunCleansUp) {
  struct Case {
    const char* fault;
    bool leaves_temporary;
    bool overwrite;  // PKUNZIP's -o
  };
  const Case cases[] = {{"1", true, true},
                        {"3:kill", true, false},
                        {"1:term", false, false},
                        {"3:term", false, true}};
  for (const Case& c : cases) {
    const std::pair<std::string, std::string> fault = {"DESKMAIL_FAULT_ARCHIVER_WRITE", c.fault};
    PacketDir p;
    const Names before = Entries(p.dir.path());
    const ProgramResult killed = Tool(testsupport::BinPath("PKZIP.EXE"),
                                      p.ExportLine("DESKMAIL.QWK"), p.dir.path(), {fault});
    EXPECT_EQ(killed.exit_code, -1) << c.fault << killed.output;
    const Names left = Temporaries(p.dir.path());
    EXPECT_EQ(left.size(), c.leaves_temporary ? 1u : 0u) << c.fault;
    EXPECT_EQ(Without(Entries(p.dir.path()), left), before) << c.fault;
    const ProgramResult again = Pkzip(p.ExportLine("DESKMAIL.QWK"), p.dir.path());
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(Entries(p.dir.path()), (Names{"DESKMAIL.QWK", "NOTES.TXT", "ra"})) << c.fault;
    EXPECT_EQ(Members(p.dir / "DESKMAIL.QWK"), p.packet);

    ImportDir d;
    const std::string replies(100000, 'r');  // several pieces of the unpacker's writes
    MakeZip(d.cwd + "/N.REP", {"file:NORTHBBS.MSG:" + replies});
    std::vector<std::string> args = {"N.REP", "DM.WRK", "NORTHBBS.MSG"};
    if (c.overwrite) args.insert(args.begin(), "-o");
    const ProgramResult cut = Pkunzip(args, d.cwd, {fault});
    EXPECT_EQ(cut.exit_code, -1) << c.fault << cut.output;
    EXPECT_EQ(Temporaries(d.work).size(), c.leaves_temporary ? 1u : 0u) << c.fault;
    EXPECT_EQ(Without(Entries(d.work), Temporaries(d.work)), Names{}) << c.fault;
    ASSERT_EQ(Pkunzip({"-o", "N.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd).exit_code, 0);
    EXPECT_EQ(Entries(d.work), Names{"NORTHBBS.MSG"}) << c.fault;
    EXPECT_EQ(ReadFile(d.work + "/NORTHBBS.MSG"), replies);
  }
}

// A run removes only temporaries of its own naming whose process is gone,
// plain files, by their entry: one of a live process, a link of that naming
// (and what it leads to), the other archiver's and names merely like them
// all stay.
TEST(ArchiverInterruptTest, OnlyStaleTemporariesOfItsOwnNamingAreRemoved) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  ImportDir d;
  const std::string victim = d.root / "victim";
  WriteFile(victim, "precious");
  const std::string stale = ".pkunzip-" + dead + "-0.tmp";
  const std::string link = ".pkunzip-" + dead + "-1.tmp";
  const Names others = {".pkunzip-" + std::to_string(::getpid()) + "-0.tmp",
                        ".pkzip-" + dead + "-0.tmp", ".pkunzip-" + dead + "-0.tmp.old",
                        "pkunzip-" + dead + "-0.tmp", ".pkunzip-x-0.tmp"};
  WriteFile(d.work + "/" + stale, "half a member");
  for (const std::string& name : others) WriteFile(d.work + "/" + name, "someone's");
  ASSERT_EQ(::symlink(victim.c_str(), (d.work + "/" + link).c_str()), 0);
  MakeZip(d.cwd + "/N.REP", {"file:NORTHBBS.MSG:reply"});
  const ProgramResult r = Pkunzip({"-o", "N.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("Removed " + stale), std::string::npos) << r.output;
  Names expected = others;
  expected.insert({link, "NORTHBBS.MSG"});
  EXPECT_EQ(Entries(d.work), expected);
  EXPECT_EQ(ReadFile(victim), "precious");
}

}  // namespace
