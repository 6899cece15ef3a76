/*
 * Runs the record file class and the buffered output file against real files in a temporary
 * directory. Most tests write known bytes, open them through the class and compare records,
 * positions and counts with values worked out by hand. Calls that must end the process run inside
 * death tests: a child process makes the call, and the parent checks its exit code and its message
 * on standard error. Tests with two file objects on one path stand in for two nodes sharing a
 * file.
 */
#include "platform/typed_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/output_file.h"
#include "support/board_fixture.h"
#include "support/run_program.h"

namespace platform {
namespace {

using testsupport::TempDir;

// Three ways to fail: no such name in a directory that exists, a missing directory on the way to
// the name, and a path that is itself a directory.
TEST(TypedFileTest, OpenFailuresAreDosCodes) {
  TempDir dir;
  TypedFile f(dir / "MISSING.BBS", 3);
  EXPECT_EQ(f.Open(), kDosFileNotFound);
  TypedFile g(dir / "NODIR\\MISSING.BBS", 3);
  EXPECT_EQ(g.Open(), kDosPathNotFound);
  TypedFile d(dir.path(), 3);
  EXPECT_EQ(d.Open(), kDosAccessDenied);
}

TEST(TypedFileTest, RecordsReadAheadAndStayCoherentWithWrites) {
  TempDir dir;
  std::string bytes;
  // Each record holds its own number, low byte first, so a record read from the wrong place shows
  // up. Record 300 is 44, 1, 'x', which reads back as 44 | 1 << 8 = 300. The last number, 29999,
  // still fits the two bytes.
  for (int i = 0; i < 30000; ++i)
    bytes += std::string{static_cast<char>(i & 0xFF), static_cast<char>(i >> 8), 'x'};
  testsupport::WriteFile(dir / "MSGIDX.BBS", bytes);
  // The name differs in case from the file on disk; opening has to find it all the same.
  TypedFile f(dir / "msgidx.bbs", 3);
  ASSERT_EQ(f.Open(), 0);
  EXPECT_EQ(f.SizeInRecords(), 30000u);
  std::array<std::uint8_t, 3> rec{};
  int count = 0;
  while (!f.Eof()) {
    f.Read(rec);
    ASSERT_EQ(rec[0] | (rec[1] << 8), count);
    ++count;
  }
  EXPECT_EQ(count, 30000);
  // Record 5 was already read in the loop above, so the read after the write must give the new
  // bytes and not the old ones. The second seek goes back to the record just written.
  f.Seek(5);
  const std::array<std::uint8_t, 3> changed{9, 9, 9};
  f.Write(changed);
  f.Seek(5);
  f.Read(rec);
  EXPECT_EQ(rec, changed);
  // The position is 6 here, yet the count grows by one: Append goes to the end wherever the file
  // stands.
  f.Append(changed);
  EXPECT_EQ(f.SizeInRecords(), 30001u);
  f.Close();
  // Record 5 starts at byte 5 * 3 = 15.
  EXPECT_EQ(testsupport::ReadFile(dir / "MSGIDX.BBS").substr(15, 3), "\x09\x09\x09");
}

// Another node's write is seen by a fresh read at once, and by the
// read-ahead from then on; the records around it stay as read ahead.
TEST(TypedFileTest, FreshReadSeesAnotherWriterAndUpdatesTheReadAhead) {
  TempDir dir;
  testsupport::WriteFile(dir / "MSGHDR.BBS", "aaabbbccc");
  TypedFile reader(dir / "MSGHDR.BBS", 3);
  TypedFile writer(dir / "MSGHDR.BBS", 3);
  ASSERT_EQ(reader.Open(), 0);
  ASSERT_EQ(writer.Open(), 0);
  std::array<std::uint8_t, 3> rec{};
  reader.Read(rec);  // fills the read-ahead with all three records
  writer.Seek(1);
  writer.Write(std::array<std::uint8_t, 3>{'B', 'B', 'B'});
  writer.Seek(2);
  writer.Write(std::array<std::uint8_t, 3>{'C', 'C', 'C'});
  // Reads one record by number, either way. Both kinds of read must leave the position on the next
  // record.
  auto at = [&reader, &rec](std::uint32_t record, bool fresh) {
    reader.Seek(record);
    fresh ? reader.ReadFresh(rec) : reader.Read(rec);
    EXPECT_EQ(reader.Position(), record + 1);
    return std::string(rec.begin(), rec.end());
  };
  // The order matters. The plain read of record 1 still gives the old bytes, the fresh one
  // replaces them, and only then does a plain read give the new ones. Record 2 is still old after
  // that, until it gets a fresh read of its own.
  EXPECT_EQ(at(1, false), "bbb");
  EXPECT_EQ(at(1, true), "BBB");
  EXPECT_EQ(at(1, false), "BBB");
  EXPECT_EQ(at(2, false), "ccc");
  EXPECT_EQ(at(2, true), "CCC");
}

// Runs in the child of a death test, so redirecting standard output does not touch that of the
// test runner.
void ReadOneRecord(const std::string& path) {
  // The run-time error line goes to standard output; the death test reads
  // standard error, so send both the same way.
  ::dup2(2, 1);
  TypedFile f(path, 3);
  (void)f.Open();
  std::array<std::uint8_t, 3> rec{};
  f.Read(rec);
}

// Five bytes in records of 3 make one whole record; the two bytes left over neither count in the
// size nor hold back the end of file.
TEST(TypedFileTest, PartialLastRecordIsPastTheEnd) {
  TempDir dir;
  testsupport::WriteFile(dir / "MSGIDX.BBS", "abcde");
  TypedFile f(dir / "MSGIDX.BBS", 3);
  ASSERT_EQ(f.Open(), 0);
  EXPECT_EQ(f.SizeInRecords(), 1u);
  std::array<std::uint8_t, 3> rec{};
  ASSERT_FALSE(f.Eof());
  f.Read(rec);
  EXPECT_TRUE(f.Eof());
}

// Two bytes are less than one record, so the very first read is already past the end.
TEST(TypedFileTest, ReadPastEndIsRunTimeError100) {
  TempDir dir;
  testsupport::WriteFile(dir / "SHORT.BBS", "ab");
  EXPECT_EXIT(ReadOneRecord(dir / "SHORT.BBS"), ::testing::ExitedWithCode(100),
              "^Runtime error 100 .*SHORT.BBS");
}

// One call to try, with the label that names it when its check fails.
struct FileCall {
  const char* what;
  std::function<void(TypedFile&)> call;
};

// Each call on the file, bound with 3-byte records and opened when `open` is
// set, ends the run with the code and a line that matches the pattern.
void ExpectEachEndsTheRun(const std::string& path, bool open, const std::vector<FileCall>& calls,
                          int code, const std::string& pattern) {
  for (const FileCall& c : calls) {
    // If the open fails, the child returns instead of exiting, which EXPECT_EXIT counts as a
    // failure, so a failed open cannot pass for the expected error.
    const auto run = [&] {
      testsupport::OutputToStderr();
      TypedFile f(path, 3);
      if (open && f.Open() != 0) return;
      c.call(f);
    };
    // Each call gets a child of its own, as the first one to succeed in ending the run would hide
    // the rest.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(code), pattern) << c.what;
  }
}

// The file is neither created nor opened, so the error has to come from the state of the object,
// not from the disk.
TEST(TypedFileTest, AnOperationOnAFileNotOpenIsRunTimeError103) {
  TempDir dir;
  std::array<std::uint8_t, 3> r{};
  ExpectEachEndsTheRun(dir / "MSGIDX.BBS", false,
                       {{"seek", [](TypedFile& f) { f.Seek(0); }},
                        {"size", [](TypedFile& f) { (void)f.SizeInRecords(); }},
                        {"end test", [](TypedFile& f) { (void)f.Eof(); }},
                        {"read", [&r](TypedFile& f) { f.Read(r); }},
                        {"fresh read", [&r](TypedFile& f) { f.ReadFresh(r); }},
                        {"write", [&r](TypedFile& f) { f.Write(r); }}},
                       kDosFileNotOpen, "^Runtime error 103 .*MSGIDX.BBS: .* not open");
}

// Every read and write takes one record of the bound size (ReadRecords: one
// or more whole ones); any other buffer ends the run before the file is
// touched.
TEST(TypedFileTest, ABufferOfAnotherSizeIsRunTimeError204) {
  TempDir dir;
  testsupport::WriteFile(dir / "MSGIDX.BBS", "aaabbbccc");
  // Two and four bytes miss the record size by one on either side, and five is no multiple of 3.
  // The 'X' bytes would show in the file if a refused write got through.
  std::array<std::uint8_t, 2> two{'X', 'X'};
  std::array<std::uint8_t, 4> four{'X', 'X', 'X', 'X'};
  std::vector<std::uint8_t> five(5);
  ExpectEachEndsTheRun(
      dir / "MSGIDX.BBS", true,
      {{"short read", [&](TypedFile& f) { f.Read(two); }},
       {"long read", [&](TypedFile& f) { f.Read(four); }},
       {"fresh read", [&](TypedFile& f) { f.ReadFresh(four); }},
       {"records", [&](TypedFile& f) { f.ReadRecords(five); }},
       {"no records", [](TypedFile& f) { f.ReadRecords({}); }},
       {"write", [&](TypedFile& f) { f.Write(two); }},
       {"append", [&](TypedFile& f) { f.Append(four); }}},
      kDosRecordSizeMismatch,
      "^Runtime error 204 .*MSGIDX.BBS: (read|write) of [0-9]+ bytes in records of 3");
  // The children worked on this same file on disk, so a byte written by any of them would be seen
  // here.
  EXPECT_EQ(testsupport::ReadFile(dir / "MSGIDX.BBS"), "aaabbbccc");

  // The accepted case: six bytes are two records, read from record 1 on, which leaves the position
  // at 1 + 2 = 3.
  TypedFile f(dir / "MSGIDX.BBS", 3);
  ASSERT_EQ(f.Open(), 0);
  std::vector<std::uint8_t> records(6);
  f.Seek(1);
  f.ReadRecords(records);
  EXPECT_EQ(std::string(records.begin(), records.end()), "bbbccc");
  EXPECT_EQ(f.Position(), 3u);
}

// Two objects in one process must shut each other out as two nodes would, so a lock has to belong
// to the open file and not to the process. Byte 407 lies beyond the 406 bytes of the file: a range
// can be locked where there is no data.
TEST(TypedFileTest, OpenFileDescriptionLocksConflictWithinOneProcess) {
  TempDir dir;
  testsupport::WriteFile(dir / "MSGINFO.BBS", std::string(406, '\0'));
  TypedFile a(dir / "MSGINFO.BBS", 128);
  TypedFile b(dir / "MSGINFO.BBS", 128);
  ASSERT_EQ(a.Open(), 0);
  ASSERT_EQ(b.Open(), 0);
  EXPECT_EQ(a.LockRange(true, 407, 1), 0);
  EXPECT_EQ(b.LockRange(true, 407, 1), kDosLockViolation);
  // The neighbouring byte is free, so the lock covers just the one byte asked for.
  EXPECT_EQ(b.LockRange(true, 408, 1), 0);
  EXPECT_EQ(a.LockRange(false, 407, 1), 0);
  EXPECT_EQ(b.LockRange(true, 407, 1), 0);
  // Closing one file while the other still holds its lock must not make the other's unlock fail.
  a.Close();
  EXPECT_EQ(b.LockRange(false, 407, 1), 0);
}

// The large block sits between two short ones to show that order is kept: 4 + 200000 + 4 = 200008
// bytes. Size is asked before Close, so it has to count bytes whether or not they have reached the
// disk.
TEST(OutputFileTest, WritesThroughBuffer) {
  TempDir dir;
  OutputFile out;
  ASSERT_EQ(out.Create(dir / "MESSAGES.DAT"), 0);
  std::string big(200000, 'z');
  out.Write("head");
  out.Write(big);
  out.Write("tail");
  EXPECT_EQ(out.Size(), 200008u);
  out.Close();
  EXPECT_EQ(testsupport::ReadFile(dir / "MESSAGES.DAT"), "head" + big + "tail");
  // Append must find the existing file despite the other case; a second file would leave
  // MESSAGES.DAT at 200008 bytes instead of 200012.
  ASSERT_EQ(out.OpenForAppend(dir / "messages.dat"), 0);
  out.Write("more");
  out.Close();
  EXPECT_EQ(testsupport::ReadFile(dir / "MESSAGES.DAT").size(), 200012u);
}

}  // namespace
}  // namespace platform
