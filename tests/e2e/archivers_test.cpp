// The companion archivers PKZIP.EXE and PKUNZIP.EXE end to end, run on the
// command lines the program gives them, in fresh directories. Archives are
// checked with libzip and the system's unzip (where there is one); hostile
// archives come from zipfixture. What only POSIX shows is in
// archivers_posix_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/archiver_run.h"
#include "support/qwk_expect.h"
#include "support/run_program.h"
#include "support/zip_reader.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Entries;
using testsupport::Exists;
using testsupport::ImportDir;
using testsupport::IsPlainFile;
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
using testsupport::WriteFile;
using testsupport::ZipMember;

TEST(PkzipTest, PacksThePacketFilesAndRemovesThem) {
  PacketDir p;
  const ProgramResult r = Pkzip(p.ExportLine("DESKMAIL.QWK"), p.dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find(p.dir / "ra"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Adding: PERSONAL.NDX"), std::string::npos) << r.output;

  const std::string archive = p.dir / "DESKMAIL.QWK";
  EXPECT_TRUE(testsupport::ReadZip(archive).Sound());
  EXPECT_EQ(Members(archive), p.packet);
  EXPECT_EQ(ZipMember(archive, "002.ndx"), "bytes of 002.ndx");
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
  EXPECT_EQ(ZipMember(dir / "P.QWK", "a.dat"), "new");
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
      {"DESKMAIL.QWK", [](const TempDir& d) { fs::create_directory(d / "DESKMAIL.QWK"); }},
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
      EXPECT_TRUE(ZipMember(dir / "P.QWK", name) == bytes) << level << " " << name;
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

TEST(PkzipTest, AFileTooLargeForAZipMemberIsRefusedAndKept) {
  TempDir dir;
  WriteFile(dir / "A.DAT", "a");
  const std::string huge = dir / "HUGE.DAT";
  WriteFile(huge, "");
  fs::resize_file(huge, 4ull * 1024 * 1024 * 1024 + 1);  // sparse: no disk used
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
  // An absolute name into the test's own root; a drive letter's colon would
  // end the name in zipfixture's words, and the path is absolute without it.
  std::string absolute = d.root / "ABS.MSG";
  if (absolute.size() > 1 && absolute[1] == ':') absolute.erase(0, 2);
  MakeZip(d.cwd + "/X.REP",
          {"file:../UP.MSG:up", "file:" + absolute + ":abs", "file:DIR/NORTHBBS.MSG:nested",
           "file:..\\BACK.MSG:back", "link:LINK.MSG:" + victim, "dir:SUB/", "file:..:dots"});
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
  std::error_code no_link;
  fs::create_symlink(victim, d.work + "/northbbs.msg", no_link);
  if (no_link) GTEST_SKIP() << "this host makes no symbolic links: " << no_link.message();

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
  fs::create_directory(d.cwd + "/DIR.REP");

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

}  // namespace
