#include "support/import_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace testsupport {

void MakeReplyPacket(const std::string& dir, const std::string& name,
                     const std::vector<ReplySpec>& replies, const std::string& member) {
  const std::string msg = member.empty() ? name + ".MSG" : member;
  WriteFile(dir + "/" + msg, ReplyFileBytes(replies, name));
  const auto r = Run({BinPath("PKZIP.EXE"), {"-m", name + ".REP", msg}, {}, {}, dir, ""});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ASSERT_TRUE(std::filesystem::exists(dir + "/" + name + ".REP"));
}

MessageSpec PostedReply(int area, int number, std::string text, std::string from) {
  return {.area = area,
          .number = number,
          .from = std::move(from),
          .to = "Sam Sysop",
          .subject = "Re: Hello",
          .attributes = 0x40,
          .text = std::move(text)};
}

ProgramResult RunImport(const std::string& dir, const std::string& screen_log,
                        const std::vector<std::string>& words,
                        const std::vector<std::pair<std::string, std::string>>& env,
                        const std::string& ra_dir) {
  std::vector<std::pair<std::string, std::string>> all_env = {{"RA", ra_dir.empty() ? dir : ra_dir},
                                                              {"DESKMAIL_NOPAUSE", "1"},
                                                              {"DESKMAIL_SCREEN", "none"},
                                                              {"DESKMAIL_SCREEN_LOG", screen_log}};
  all_env.insert(all_env.end(), env.begin(), env.end());
  return Run(AtTime(kImportClock, {BinPath("deskmail"), words, all_env, {}, dir, ""}));
}

void ExpectBaseHolds(const std::string& dir, const BoardSpec& board,
                     const std::vector<MessageSpec>& posted) {
  BoardSpec expected = board;
  for (MessageSpec m : posted) {
    m.date = kImportDate;
    m.time = kImportTime;
    expected.messages.push_back(m);
  }
  TempDir want;
  WriteBoard(expected, want.path() + "/");
  for (const char* f : kBaseFiles) EXPECT_EQ(ReadFile(dir + "/" + f), ReadFile(want / f)) << f;
}

}  // namespace testsupport
