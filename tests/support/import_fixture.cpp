#include "support/import_fixture.h"

#include <filesystem>

namespace testsupport {

MessageSpec Posted(int area, int number, std::string text) {
  return {.area = area,
          .number = number,
          .from = "Joe Blow",
          .to = "Sam Sysop",
          .subject = "Re: Hello",
          .attributes = 0x40,
          .text = std::move(text)};
}

MessageSpec FromBoard(MessageSpec m) {
  m.orig_zone = 2;
  m.orig_net = 280;
  m.orig_node = 4;
  return m;
}

void ImportFixture::MakePacket(const std::string& name, const std::vector<ReplySpec>& replies,
                               const std::string& member) {
  const std::string msg = member.empty() ? name + ".MSG" : member;
  WriteFile(dir_ / msg, ReplyFileBytes(replies, name));
  const auto r =
      testsupport::Run({BinPath("PKZIP.EXE"), {"-m", name + ".REP", msg}, {}, {}, dir_.path(), ""});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ASSERT_TRUE(std::filesystem::exists(dir_ / (name + ".REP")));
}

ProgramResult ImportFixture::Import(const std::vector<std::string>& words) {
  std::vector<std::string> args = {kImportTime, BinPath("deskmail")};
  args.insert(args.end(), words.begin(), words.end());
  return testsupport::Run({"/usr/bin/faketime",
                           args,
                           {{"RA", dir_.path()},
                            // libfaketime comes in by LD_PRELOAD, ahead of a sanitizer's
                            // runtime; the sanitizer must allow it.
                            {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                            {"DESKMAIL_NOPAUSE", "1"},
                            {"DESKMAIL_SCREEN", "none"},
                            {"DESKMAIL_SCREEN_LOG", log_}},
                           {},
                           dir_.path(),
                           ""});
}

void ImportFixture::ExpectBase(const std::vector<MessageSpec>& posted) {
  BoardSpec expected = board_;
  for (MessageSpec m : posted) {
    m.date = "03-07-93";
    m.time = "14:05";
    expected.messages.push_back(m);
  }
  TempDir want;
  testsupport::WriteBoard(expected, want.path() + "/");
  for (const char* f : kBaseFiles) EXPECT_EQ(ReadFile(dir_ / f), ReadFile(want / f)) << f;
}

Picture ImportFixture::PauseOf(int ms) const {
  for (const auto& p : Pictures()) {
    if (p.head == "=== pause " + std::to_string(ms)) return p;
  }
  ADD_FAILURE() << "no pause of " << ms;
  return {};
}

std::string ImportFixture::StatusLines() const {
  std::string s;
  for (const auto& p : Pictures()) s += Rows(p, 15, 23);
  return s;
}

std::vector<std::string> ImportFixture::LinesBeforePauses(int ms) const {
  std::vector<std::string> lines;
  for (const auto& p : Pictures()) {
    if (p.head != "=== pause " + std::to_string(ms)) continue;
    std::string last;
    for (int row = 15; row <= 23; ++row) {
      std::string text = p.Text(row, 5, 75);
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) last = text;
    }
    lines.push_back(last);
  }
  return lines;
}

std::string ImportFixture::Rows(const Picture& p, int from, int to) {
  std::string s;
  for (int row = from; row <= to; ++row) s += p.Text(row, 5, 75) + "\n";
  return s;
}

bool ImportFixture::Centred(const Picture& p, int banner_row, const std::string& text,
                            std::uint8_t attr) {
  return p.Shows(banner_row + 1, 5 + (71 - static_cast<int>(text.size())) / 2, text, attr);
}

}  // namespace testsupport
