// The board's lock is byte 407 of MSGINFO.BBS, beyond its one record. Where
// byte-range locks are mandatory a read that covers a byte another node has
// locked fails, so no read of the program may reach past the 406 bytes of
// the record, whatever it reads ahead elsewhere. Every read of MSGINFO.BBS
// in the program's own read trace (DESKMAIL_TRACE_READS) is checked against
// that bound, on every host. On POSIX the runs are traced with strace as
// well: the program's trace must name the same reads as strace sees, and a
// check-only run takes no lock on the file at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "boardwriter/board_writer.h"
#include "support/import_run.h"
#include "support/read_trace.h"
#include "support/reply_packet.h"
#include "support/run_program.h"

namespace {

using testsupport::TempDir;

using Read = testsupport::TracedRead;

struct MsgInfoUse {
  std::vector<Read> reads;
  int locks = 0;  // byte-range lock and unlock calls; -1 where there is no strace
};

// Every pread64 and byte-range lock call on a descriptor opened on
// MSGINFO.BBS, from `strace -f` output; descriptors are followed through open
// and close per process.
MsgInfoUse MsgInfoCalls(const std::string& trace) {
  static const std::regex kOpen(R"re(^(\d+)\s+open(?:at)?\(.*"([^"]*)".*\) = (\d+))re");
  static const std::regex kClose(R"re(^(\d+)\s+close\((\d+)\))re");
  static const std::regex kPread(R"re(^(\d+)\s+pread64\((\d+), .*, (\d+), (\d+)\) = )re");
  static const std::regex kLock(R"re(^(\d+)\s+fcntl\((\d+), F_(?:OFD_)?SETLKW?)re");
  std::map<std::pair<std::string, std::string>, bool> msginfo;  // (pid, fd) -> open on it
  MsgInfoUse use;
  std::istringstream lines(trace);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, kOpen)) {
      const std::string path = m[2];
      msginfo[{m[1], m[3]}] = path.size() >= 11 && path.substr(path.size() - 11) == "MSGINFO.BBS";
    } else if (std::regex_search(line, m, kClose)) {
      msginfo.erase({m[1], m[2]});
    } else if (std::regex_search(line, m, kPread) && msginfo[{m[1], m[2]}]) {
      use.reads.push_back({std::stoul(m[4]), std::stoul(m[3])});
    } else if (std::regex_search(line, m, kLock) && msginfo[{m[1], m[2]}]) {
      ++use.locks;
    }
  }
  return use;
}

class LockByteTest : public ::testing::Test {
 protected:
  // Runs deskmail with the words in the board's directory, with its own read
  // trace, and under strace where the host has it.
  MsgInfoUse TracedRun(const std::vector<std::string>& words) {
    testsupport::ProgramRun run{testsupport::BinPath("deskmail"),
                                words,
                                {{"RA", dir_},
                                 // LeakSanitizer cannot run under a tracer.
                                 {"ASAN_OPTIONS", "detect_leaks=0"},
                                 {"DESKMAIL_NOPAUSE", "1"},
                                 {"DESKMAIL_SCREEN", "none"},
                                 {"DESKMAIL_TRACE_READS", reads_}},
                                {},
                                dir_,
                                ""};
    if (testsupport::kPosixHost) {
      run.args = {"-f",       "-qq",
                  "-e",       "trace=open,openat,close,pread64,fcntl",
                  "-o",       tmp_ / "trace.txt",
                  run.program};
      run.args.insert(run.args.end(), words.begin(), words.end());
      run.program = "/usr/bin/strace";
    }
    const testsupport::ProgramResult r = testsupport::Run(run);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::vector<Read> traced = testsupport::TracedMsgInfoReads(testsupport::ReadFile(reads_));
    std::filesystem::remove(reads_);
    if (!testsupport::kPosixHost) return {traced, -1};
    MsgInfoUse use = MsgInfoCalls(testsupport::ReadFile(tmp_ / "trace.txt"));
    // The program's own trace sees every read strace does, in order.
    EXPECT_TRUE(traced == use.reads) << "the program's trace has " << traced.size()
                                     << " reads of MSGINFO.BBS, strace " << use.reads.size();
    return use;
  }

  void WriteBoard() {
    testsupport::BoardSpec board;
    board.users = {{.name = "Joe Blow", .selection_words = {1}}};
    board.areas = {{.number = 1, .name = "General"}};
    board.messages = {{.area = 1, .number = 1, .to = "Joe Blow", .text = "Hi\r"}};
    testsupport::WriteBoard(board, dir_);
  }

  TempDir tmp_;
  std::string dir_ = tmp_.path() + "/";
  std::string reads_ = tmp_ / "reads.txt";
};

TEST_F(LockByteTest, NoReadOfMsgInfoReachesTheLockByte) {
  WriteBoard();
  testsupport::MakeReplyPacket(dir_, "NORTHBBS", {{.conference = 1, .text = "a"}, {.text = "b"}});
  struct Case {
    std::string what;
    std::vector<std::string> words;
    bool locks;  // takes the lock (checked, so the trace is shown to see locks)
  } cases[] = {
      {"a check-only import", {"/R", "/F:NORTHBBS.REP", "/V"}, false},
      {"a check-only export", {"Joe", "Blow", "/V"}, false},
      {"an import that posts", {"/R", "/F:NORTHBBS.REP"}, true},
      {"an export that marks a message received", {"Joe", "Blow", "/NU"}, true},
  };
  for (const Case& c : cases) {
    const MsgInfoUse use = TracedRun(c.words);
    if (c.words[0] == "/R") {
      EXPECT_FALSE(use.reads.empty()) << c.what;  // the record is read: the trace sees it
    }
    if (use.locks >= 0) {
      EXPECT_EQ(use.locks > 0, c.locks) << c.what << ": " << use.locks << " lock calls";
    }
    for (const Read& r : use.reads) {
      EXPECT_LE(r.offset + r.count, testsupport::kMsgInfoRecordEnd)
          << c.what << ": a read of " << r.count << " bytes at " << r.offset;
    }
  }
}

}  // namespace
