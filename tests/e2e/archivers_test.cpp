// The companion archivers PKZIP.EXE and PKUNZIP.EXE end to end, run on the
// command lines the program gives them, in fresh directories. Archives are
// checked with the system's unzip; hostile archives come from zipfixture.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/zip_reader.h"

namespace {

using testsupport::ProgramResult;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using Names = std::set<std::string>;

ProgramResult Tool(const std::string& program, std::vector<std::string> args,
                   const std::string& cwd,
                   std::vector<std::pair<std::string, std::string>> env = {}) {
  return testsupport::Run({program, std::move(args), std::move(env), {}, cwd, ""});
}

ProgramResult Pkzip(std::vector<std::string> args, const std::string& cwd) {
  return Tool(testsupport::BinPath("PKZIP.EXE"), std::move(args), cwd);
}

ProgramResult Pkunzip(std::vector<std::string> args, const std::string& cwd,
                      std::vector<std::pair<std::string, std::string>> env = {}) {
  return Tool(testsupport::BinPath("PKUNZIP.EXE"), std::move(args), cwd, std::move(env));
}

// Writes an archive with exactly these members ("file:NAME:TEXT",
// "link:NAME:TARGET", "dir:NAME").
void MakeZip(const std::string& path, std::vector<std::string> entries) {
  entries.insert(entries.begin(), path);
  const ProgramResult r = Tool(testsupport::BinPath("zipfixture"), std::move(entries), "");
  ASSERT_EQ(r.exit_code, 0) << r.output;
}

std::string Unzip() {
  return testsupport::FindOnPath("unzip");
}

// The member names of an archive, as unzip sees them.
Names Members(const std::string& archive) {
  const ProgramResult r = Tool(Unzip(), {"-Z1", archive}, "");
  Names names;
  std::size_t start = 0;
  while (start < r.output.size()) {
    const std::size_t end = r.output.find('\n', start);
    names.insert(r.output.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

Names Entries(const std::string& dir) {
  Names names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A target directory holding an export's packet files and a note that is
// not one of them, and a directory standing for the board's RA directory.
struct PacketDir {
  TempDir dir;
  const Names packet = {"MESSAGES.DAT", "001.NDX", "002.ndx", "PERSONAL.NDX", "CONTROL.DAT"};
  PacketDir() {
    for (const std::string& name : packet) WriteFile(dir / name, "bytes of " + name);
    WriteFile(dir / "NOTES.TXT", "not for the packet");
    ::mkdir((dir / "ra").c_str(), 0777);
  }
  std::vector<std::string> ExportLine(const std::string& archive) const {
    return {"-esm", archive, "MESSAGES.DAT", "???.NDX", "PERSONAL.NDX", "CONTROL.DAT", dir / "ra"};
  }
};

TEST(PkzipTest, PacksThePacketFilesAndRemovesThem) {
  PacketDir p;
  const ProgramResult r = Pkzip(p.ExportLine("DESKMAIL.QWK"), p.dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find(p.dir / "ra"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Adding: PERSONAL.NDX"), std::string::npos) << r.output;

  const std::string archive = p.dir / "DESKMAIL.QWK";
  EXPECT_EQ(Tool(Unzip(), {"-t", archive}, "").exit_code, 0);
  EXPECT_EQ(Members(archive), p.packet);
  EXPECT_EQ(Tool(Unzip(), {"-p", archive, "002.ndx"}, "").output, "bytes of 002.ndx");
  EXPECT_EQ(Entries(p.dir.path()), (Names{"DESKMAIL.QWK", "NOTES.TXT", "ra"}));
}

TEST(PkzipTest, AddsToAnArchiveReplacingMembersOfTheSameName) {
  TempDir dir;
  WriteFile(dir / "A.DAT", "old");
  WriteFile(dir / "B.DAT", "b");
  ASSERT_EQ(Pkzip({"-m", "P.QWK", "*.DAT"}, dir.path()).exit_code, 0);
  WriteFile(dir / "a.dat", "new");
  const ProgramResult r = Pkzip({"-ex", "p.qwk", "A.DAT"}, dir.path());  // both names case-blind
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(Entries(dir.path()), (Names{"P.QWK", "a.dat"}));
  EXPECT_EQ(Members(dir / "P.QWK"), (Names{"a.dat", "B.DAT"}));
  EXPECT_EQ(Tool(Unzip(), {"-p", dir / "P.QWK", "a.dat"}, "").output, "new");
}

TEST(PkzipTest, NeverPacksItself) {
  TempDir dir;
  WriteFile(dir / "A.DAT", "a");
  ASSERT_EQ(Pkzip({"P.QWK", "*.*"}, dir.path()).exit_code, 0);
  ASSERT_EQ(Pkzip({"P.QWK", "*.*"}, dir.path()).exit_code, 0);
  EXPECT_EQ(Members(dir / "P.QWK"), Names{"A.DAT"});
  EXPECT_EQ(Entries(dir.path()), (Names{"A.DAT", "P.QWK"}));
}

TEST(PkzipTest, FailureLeavesThePacketFilesAndNoArchive) {
  struct Case {
    const char* archive;
    void (*prepare)(const TempDir&);
  };
  const Case cases[] = {
      {"missing/DESKMAIL.QWK", [](const TempDir&) {}},
      {"DESKMAIL.QWK", [](const TempDir& d) { ::mkdir((d / "DESKMAIL.QWK").c_str(), 0777); }},
      {"DESKMAIL.QWK", [](const TempDir& d) { WriteFile(d / "DESKMAIL.QWK", "no zip at all"); }},
  };
  for (const Case& c : cases) {
    PacketDir p;
    c.prepare(p.dir);
    const Names before = Entries(p.dir.path());
    const ProgramResult r = Pkzip(p.ExportLine(c.archive), p.dir.path());
    EXPECT_NE(r.exit_code, 0) << c.archive << "\n" << r.output;
    EXPECT_EQ(Entries(p.dir.path()), before) << r.output;
    if (IsPlainFile(p.dir / c.archive)) {
      EXPECT_EQ(ReadFile(p.dir / c.archive), "no zip at all");
    }
  }
}

TEST(PkzipTest, NothingMatchedMakesNoArchive) {
  TempDir dir;
  WriteFile(dir / "NOTES.TXT", "x");
  const ProgramResult r = Pkzip({"-m", "P.QWK", "*.DAT", "NOTES"}, dir.path());
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("*.DAT"), std::string::npos) << r.output;
  EXPECT_EQ(Entries(dir.path()), Names{"NOTES.TXT"});
}

constexpr std::uint16_t kStoredMethod = 0;
constexpr std::uint16_t kDeflateMethod = 8;

// Message text and binary noise in turns, from a fixed seed: bytes that
// deflate well and bytes that do not, past every internal piece size.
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

TEST(PkzipTest, EveryLevelWritesDeflateMembersThatEveryReaderOpens) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"MESSAGES.DAT", MixedBytes(3 * 1024 * 1024 + 17)},
      {"EVEN.DAT", MixedBytes(2 * 256 * 1024)},  // ends where a piece of the deflater ends
      {"EMPTY.NDX", ""},
      {"ONE.NDX", "x"}};
  for (const char* level : {"-es", "-ef", "-en", "-ex"}) {
    TempDir dir;
    for (const auto& [name, bytes] : files) WriteFile(dir / name, bytes);
    const ProgramResult r = Pkzip({level, "P.QWK", "*.*"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << level << "\n" << r.output;
    const testsupport::ZipRead read = testsupport::ReadZip(dir / "P.QWK");
    EXPECT_TRUE(read.Sound()) << level << "\n" << read.unzip_output << read.libzip_error;
    ASSERT_EQ(read.members.size(), files.size()) << level;
    for (const auto& [name, bytes] : files) {
      const testsupport::ZipMemberRead& member = read.members.at(name);
      EXPECT_EQ(member.method, kDeflateMethod) << level << " " << name;
      EXPECT_TRUE(member.bytes == bytes) << level << " " << name;
      EXPECT_TRUE(Tool(Unzip(), {"-p", dir / "P.QWK", name}, "").output == bytes)
          << level << " " << name;
    }
    std::size_t total = 0;
    for (const auto& file : files) total += file.second.size();
    EXPECT_LT(std::filesystem::file_size(dir / "P.QWK"), total * 3 / 4) << level;
  }
}

TEST(PkzipTest, ReplacingAStoredMemberDeflatesItAndKeepsTheOthersAsTheyWere) {
  TempDir dir;
  MakeZip(dir / "P.QWK", {"file:A.DAT:old", "file:KEEP.TXT:kept as it was"});
  WriteFile(dir / "a.dat", MixedBytes(300000));
  ASSERT_EQ(Pkzip({"-m", "P.QWK", "A.DAT"}, dir.path()).exit_code, 0);
  const testsupport::ZipRead read = testsupport::ReadZip(dir / "P.QWK");
  EXPECT_TRUE(read.Sound()) << read.unzip_output << read.libzip_error;
  ASSERT_EQ(read.members.size(), 2u);
  EXPECT_EQ(read.members.at("a.dat").method, kDeflateMethod);
  EXPECT_TRUE(read.members.at("a.dat").bytes == MixedBytes(300000));
  EXPECT_EQ(read.members.at("KEEP.TXT").method, kStoredMethod);
  EXPECT_EQ(read.members.at("KEEP.TXT").bytes, "kept as it was");
  EXPECT_EQ(Entries(dir.path()), Names{"P.QWK"});
}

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

TEST(PkzipTest, AFileTooLargeForAZipMemberIsRefusedAndKept) {
  TempDir dir;
  WriteFile(dir / "A.DAT", "a");
  const std::string huge = dir / "HUGE.DAT";
  WriteFile(huge, "");
  ASSERT_EQ(::truncate(huge.c_str(), 4LL * 1024 * 1024 * 1024 + 1), 0);  // sparse: no disk used
  const ProgramResult r = Pkzip({"-m", "P.QWK", "*.DAT"}, dir.path());
  EXPECT_EQ(r.exit_code, 2) << r.output;
  EXPECT_NE(r.output.find("HUGE.DAT is too large"), std::string::npos) << r.output;
  EXPECT_EQ(Entries(dir.path()), (Names{"A.DAT", "HUGE.DAT"}));
}

TEST(ArchiverOptionsTest, UnknownOptionsAreRefused) {
  TempDir dir;
  WriteFile(dir / "A.DAT", "a");
  for (const char* option : {"-q", "-ey", "-e", "-mq"}) {
    const ProgramResult r = Pkzip({option, "P.QWK", "A.DAT"}, dir.path());
    EXPECT_NE(r.exit_code, 0) << option;
    EXPECT_NE(r.output.find("Usage"), std::string::npos) << r.output;
  }
  EXPECT_NE(Pkunzip({"-x", "P.QWK"}, dir.path()).exit_code, 0);
  EXPECT_EQ(Entries(dir.path()), Names{"A.DAT"});
}

// A current directory with the import's work directory DM.WRK in it, inside
// a parent that nothing may reach.
struct ImportDir {
  TempDir root;
  std::string cwd = root / "bbs";
  std::string work = cwd + "/DM.WRK";
  ImportDir() {
    ::mkdir(cwd.c_str(), 0777);
    ::mkdir(work.c_str(), 0777);
  }
};

TEST(PkunzipTest, ExtractsTheNamedMemberCaseBlind) {
  ImportDir d;
  MakeZip(d.cwd + "/northbbs.rep", {"file:northbbs.msg:the replies", "file:OTHER.TXT:other"});
  // The reply packet named the way the program names it, through a drive.
  const ProgramResult r = Pkunzip({"-o", "C:\\BBS\\NORTHBBS.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd,
                                  {{"DESKMAIL_DRIVE_C", d.root.path()}});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(Entries(d.work), Names{"northbbs.msg"});
  EXPECT_EQ(ReadFile(d.work + "/northbbs.msg"), "the replies");
  EXPECT_NE(r.output.find("northbbs.msg"), std::string::npos) << r.output;
}

TEST(PkunzipTest, HostileMembersStayInsideTheWorkDirectory) {
  ImportDir d;
  const std::string victim = d.root / "victim";
  MakeZip(d.cwd + "/X.REP", {"file:../UP.MSG:up", "file:" + d.root / "ABS.MSG" + ":abs",
                             "file:DIR/NORTHBBS.MSG:nested", "file:..\\BACK.MSG:back",
                             "link:LINK.MSG:" + victim, "dir:SUB/", "file:..:dots"});
  const ProgramResult r = Pkunzip({"-o", "X.REP", "DM.WRK"}, d.cwd);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(Entries(d.work), (Names{"UP.MSG", "ABS.MSG", "NORTHBBS.MSG", "BACK.MSG"}));
  for (const std::string& name : Entries(d.work))
    EXPECT_TRUE(IsPlainFile(d.work + "/" + name)) << name;
  EXPECT_EQ(ReadFile(d.work + "/NORTHBBS.MSG"), "nested");
  EXPECT_EQ(Entries(d.cwd), (Names{"DM.WRK", "X.REP"}));
  EXPECT_EQ(Entries(d.root.path()), Names{"bbs"});

  // An archive whose only match is a link extracts nothing.
  MakeZip(d.cwd + "/L.REP", {"link:L.MSG:" + victim});
  EXPECT_NE(Pkunzip({"-o", "L.REP", "DM.WRK", "L.MSG"}, d.cwd).exit_code, 0);
  EXPECT_FALSE(Exists(d.work + "/L.MSG"));
  EXPECT_FALSE(Exists(victim));
}

TEST(PkunzipTest, PlantedLinkIsNeverFollowed) {
  ImportDir d;
  const std::string victim = d.root / "victim";
  WriteFile(victim, "precious");
  MakeZip(d.cwd + "/N.REP", {"file:NORTHBBS.MSG:reply"});
  ASSERT_EQ(::symlink(victim.c_str(), (d.work + "/northbbs.msg").c_str()), 0);

  EXPECT_NE(Pkunzip({"N.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd).exit_code,
            0);  // kept, not written through
  EXPECT_EQ(ReadFile(victim), "precious");
  ASSERT_EQ(Pkunzip({"-o", "N.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd).exit_code, 0);
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_TRUE(IsPlainFile(d.work + "/northbbs.msg"));
  EXPECT_EQ(ReadFile(d.work + "/northbbs.msg"), "reply");
  EXPECT_EQ(Entries(d.work), Names{"northbbs.msg"});
}

TEST(PkunzipTest, OverwritesOnlyWhenAsked) {
  ImportDir d;
  MakeZip(d.cwd + "/N.REP", {"file:NORTHBBS.MSG:new"});
  WriteFile(d.work + "/NORTHBBS.MSG", "old");
  const ProgramResult kept = Pkunzip({"N.REP", "DM.WRK"}, d.cwd);
  EXPECT_NE(kept.exit_code, 0);
  EXPECT_NE(kept.output.find("Kept: NORTHBBS.MSG"), std::string::npos) << kept.output;
  EXPECT_EQ(ReadFile(d.work + "/NORTHBBS.MSG"), "old");
  EXPECT_EQ(Pkunzip({"-o", "N.REP", "DM.WRK"}, d.cwd).exit_code, 0);
  EXPECT_EQ(ReadFile(d.work + "/NORTHBBS.MSG"), "new");
  EXPECT_EQ(Entries(d.work), Names{"NORTHBBS.MSG"});
}

TEST(PkunzipTest, MissingDamagedOrUnmatchedArchivesFail) {
  ImportDir d;
  MakeZip(d.cwd + "/GOOD.REP", {"file:NORTHBBS.MSG:reply text", "file:OTHER.MSG:x"});
  const std::string good = ReadFile(d.cwd + "/GOOD.REP");
  std::string bad_crc = good;
  bad_crc[bad_crc.find("reply text")] = 'R';  // stored data, so the CRC no longer fits
  WriteFile(d.cwd + "/CRC.REP", bad_crc);
  WriteFile(d.cwd + "/CUT.REP", good.substr(0, good.size() - 10));
  WriteFile(d.cwd + "/JUNK.REP", "this is no zip archive");
  ::mkdir((d.cwd + "/DIR.REP").c_str(), 0777);

  const std::vector<std::string> cases[] = {
      {"-o", "NONE.REP", "DM.WRK", "NORTHBBS.MSG"},
      {"-o", "CRC.REP", "DM.WRK", "NORTHBBS.MSG"},
      {"-o", "CUT.REP", "DM.WRK", "NORTHBBS.MSG"},
      {"-o", "JUNK.REP", "DM.WRK", "NORTHBBS.MSG"},
      {"-o", "DIR.REP", "DM.WRK"},
      {"-o", "GOOD.REP", "DM.WRK", "NOPE.MSG"},
      {"-o", "GOOD.REP", "NOWHERE/"},
      {"-o"},
  };
  for (const auto& args : cases) {
    const ProgramResult r = Pkunzip(args, d.cwd);
    const std::string which = args.size() > 1 ? args[1] + " " + args.back() : "no archive";
    EXPECT_NE(r.exit_code, 0) << which << "\n" << r.output;
    EXPECT_TRUE(Entries(d.work).empty()) << which;  // no partial file, no temporary
  }
  EXPECT_EQ(Entries(d.cwd),
            (Names{"CRC.REP", "CUT.REP", "DIR.REP", "DM.WRK", "GOOD.REP", "JUNK.REP"}));
}

TEST(PkunzipTest, WithoutADirectoryWordExtractsHere) {
  ImportDir d;
  MakeZip(d.cwd + "/N.REP", {"file:NORTHBBS.MSG:a", "file:OTHER.MSG:b"});
  // "NOTADIR" neither ends in a separator nor names a directory: a SPEC.
  const ProgramResult r = Pkunzip({"N.REP", "NOTADIR", "*.msg"}, d.cwd);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(Entries(d.cwd), (Names{"DM.WRK", "N.REP", "NORTHBBS.MSG", "OTHER.MSG"}));
  EXPECT_NE(r.output.find("NOTADIR"), std::string::npos) << r.output;
}

// Archives that unpack into far more than they hold, made with members of
// zeros so that the large file itself is never written by the test.
TEST(PkunzipLimitsTest, BombsStopAtTheLimitAndLeaveNothing) {
  struct Case {
    const char* method;
    const char* size;   // of the member
    const char* limit;  // the option
    bool extracted;
  };
  const Case cases[] = {
      {"deflate", "16777216", "-ol1048576", false},  // 16 MiB against 1 MiB
      {"bzip2", "16777216", "-ol1048576", false},
      {"deflate", "16777216", "-l1048576", false},  // without -o: straight into the name
      {"bzip2", "16777216", "-l1048576", false},
      {"deflate", "1048576", "-ol1048576", true},  // exactly the limit
      {"bzip2", "1048577", "-ol1048576", false},   // one byte past it
  };
  for (const Case& c : cases) {
    ImportDir d;
    const std::string which = std::string(c.method) + " " + c.size + " " + c.limit;
    MakeZip(d.cwd + "/BOMB.REP", {"zeros:NORTHBBS.MSG:" + std::string(c.size) + ":" + c.method});
    EXPECT_LT(std::filesystem::file_size(d.cwd + "/BOMB.REP"), 64u << 10) << which;
    const ProgramResult r = Pkunzip({c.limit, "BOMB.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd);
    if (c.extracted) {
      EXPECT_EQ(r.exit_code, 0) << which << "\n" << r.output;
      EXPECT_EQ(std::filesystem::file_size(d.work + "/NORTHBBS.MSG"), std::stoull(c.size));
      continue;
    }
    EXPECT_EQ(r.exit_code, 2) << which << "\n" << r.output;
    EXPECT_NE(r.output.find("NORTHBBS.MSG is larger than the limit of 1048576 bytes"),
              std::string::npos)
        << which << "\n"
        << r.output;
    EXPECT_TRUE(Entries(d.work).empty()) << which;  // no partial file, no temporary
    EXPECT_EQ(Entries(d.cwd), (Names{"BOMB.REP", "DM.WRK"})) << which;
  }
}

// The default limit is the one the archivers' README gives: 32 MiB.
TEST(PkunzipLimitsTest, DefaultLimitIs32MiB) {
  constexpr std::uintmax_t kLimit = 32u << 20;
  ImportDir d;
  MakeZip(d.cwd + "/FITS.REP", {"zeros:NORTHBBS.MSG:" + std::to_string(kLimit) + ":deflate"});
  MakeZip(d.cwd + "/OVER.REP", {"zeros:NORTHBBS.MSG:" + std::to_string(kLimit + 1) + ":deflate"});
  const ProgramResult over = Pkunzip({"-o", "OVER.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd);
  EXPECT_EQ(over.exit_code, 2) << over.output;
  EXPECT_TRUE(Entries(d.work).empty());
  const ProgramResult fits = Pkunzip({"-o", "FITS.REP", "DM.WRK", "NORTHBBS.MSG"}, d.cwd);
  ASSERT_EQ(fits.exit_code, 0) << fits.output;
  EXPECT_EQ(std::filesystem::file_size(d.work + "/NORTHBBS.MSG"), kLimit);
}

TEST(PkunzipLimitsTest, LimitOptionNeedsANumber) {
  ImportDir d;
  MakeZip(d.cwd + "/N.REP", {"file:NORTHBBS.MSG:reply"});
  for (const char* option : {"-l", "-lk", "-ol", "-l99999999999999999999999"}) {
    const ProgramResult r = Pkunzip({option, "N.REP", "DM.WRK"}, d.cwd);
    EXPECT_EQ(r.exit_code, 1) << option << "\n" << r.output;
    EXPECT_NE(r.output.find("Usage"), std::string::npos) << r.output;
  }
  EXPECT_TRUE(Entries(d.work).empty());
  // Letters combine around the number.
  ASSERT_EQ(Pkunzip({"-l5o", "N.REP", "DM.WRK"}, d.cwd).exit_code, 0);
  EXPECT_EQ(ReadFile(d.work + "/NORTHBBS.MSG"), "reply");
}

// Several members that are one file name to DOS: the one listed first in the
// archive's directory is the one taken, and each later one is named as passed
// over, with or without -o and whatever is already in the directory.
TEST(PkunzipTest, TwinMembersGiveTheFirstListed) {
  struct Case {
    std::vector<std::string> entries;
    std::vector<std::string> options;
    const char* existing;  // already in DM.WRK, or nullptr
    int exit_code;
    const char* extracted;  // the text of the reply file after the run
  };
  const Case cases[] = {
      {{"file:NORTHBBS.MSG:first", "file:northbbs.msg:second", "file:DIR/NorthBBS.msg:third"},
       {"-o"},
       nullptr,
       0,
       "first"},
      {{"file:northbbs.msg:first", "file:NORTHBBS.MSG:second"}, {}, nullptr, 0, "first"},
      {{"file:NORTHBBS.MSG:first", "file:northbbs.msg:second"}, {"-o"}, "old", 0, "first"},
      {{"file:NORTHBBS.MSG:first", "file:northbbs.msg:second"}, {}, "old", 3, "old"},
      // A first member that is no plain file still holds the name.
      {{"link:NORTHBBS.MSG:/etc/passwd", "file:northbbs.msg:second"}, {"-o"}, nullptr, 3, nullptr},
  };
  for (const Case& c : cases) {
    ImportDir d;
    const std::string which = c.entries.front() + " " + c.entries[1];
    MakeZip(d.cwd + "/TWIN.REP", c.entries);
    if (c.existing != nullptr) WriteFile(d.work + "/NORTHBBS.MSG", c.existing);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"TWIN.REP", "DM.WRK", "NORTHBBS.MSG"});
    const ProgramResult r = Pkunzip(args, d.cwd);
    EXPECT_EQ(r.exit_code, c.exit_code) << which << "\n" << r.output;
    for (std::size_t i = 1; i < c.entries.size(); ++i) {
      const std::string name = c.entries[i].substr(5, c.entries[i].rfind(':') - 5);
      EXPECT_NE(r.output.find("Passed over: " + name + ", the name of "), std::string::npos)
          << which << "\n"
          << r.output;
    }
    if (c.extracted == nullptr) {
      EXPECT_TRUE(Entries(d.work).empty()) << which;
    } else {
      EXPECT_EQ(Entries(d.work).size(), 1u) << which;
      const std::string file = d.work + "/" + *Entries(d.work).begin();
      EXPECT_EQ(ReadFile(file), c.extracted) << which;
    }
  }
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
