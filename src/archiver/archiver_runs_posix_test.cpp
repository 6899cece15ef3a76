// Archiver runs that only POSIX shows: a packer ended by a signal, and a
// candidate passed over for its file mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "archiver/archiver_runs.h"
#include "support/archiver_env.h"

namespace archiver {
namespace {

using testsupport::ArchiverTest;
using testsupport::WriteScript;

using ArchiverRunsPosixTest = ArchiverTest;

constexpr std::string_view kRaValue = "/srv/bbs/ra";

// A packer ended by a signal failed, whether it ran in the current directory
// or in the target: the failure text shows in the compression window for
// 2000 ms, and the window then closes.
TEST_F(ArchiverRunsPosixTest, PackEndedByASignalIsReported) {
  const std::string target = Root() + "/target";
  std::filesystem::create_directory(target);
  WriteScript(Cwd() + "/PKZIP.EXE", "kill -TERM $$");
  for (const std::string& target_dir : {std::string(), target + "/"}) {
    SCOPED_TRACE(target_dir);
    const std::size_t before = Pauses().size();
    PackQwkPacket(target_dir, "DESKMAIL", kRaValue);
    ExpectFailureReported(before, "  Compression failed!  ", 2000);
  }
}

// An unpacker passed over in the current directory is not run: the search
// goes on to PATH, and with nothing fit found nothing is run at all.
TEST_F(ArchiverRunsPosixTest, UnpackerPassedOverIsNeverRun) {
  const std::string planted_mark = Root() + "/planted-ran";
  WriteScript(Cwd() + "/pkunzip.exe", "touch '" + planted_mark + "'");
  ::chmod((Cwd() + "/pkunzip.exe").c_str(), 0777);
  testsupport::WriteFakeProgram(PathDir() + "/PKUNZIP.EXE", RecorderPlan());
  EXPECT_TRUE(UnpackReplyPacket("NORTHBBS.REP"));
  EXPECT_EQ(RecordedArgs().size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(planted_mark));

  std::filesystem::remove(PathDir() + "/PKUNZIP.EXE");
  EXPECT_FALSE(UnpackReplyPacket("NORTHBBS.REP"));
  EXPECT_FALSE(std::filesystem::exists(planted_mark));
  ASSERT_EQ(Pauses().size(), 1u);
  EXPECT_NE(Pauses().back().compression_text.find("  Decompression failed!  "), std::string::npos);
}

}  // namespace
}  // namespace archiver
