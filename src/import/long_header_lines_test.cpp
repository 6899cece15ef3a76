#include "import/long_header_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace importer {
namespace {

const std::string kE3 = "\xE3";
const std::string kLongSubject = "A subject of more than twenty-five characters";  // 45
const std::string kLongTo = "Bartholomew Fitzgerald-Humphries";                    // 32

qwk::QwkHeaderBlock Block(std::string subject = kLongSubject.substr(0, 25),
                          std::string to = kLongTo.substr(0, 25)) {
  qwk::QwkHeaderBlock b;
  subject.resize(25, ' ');
  to.resize(25, ' ');
  b.QwkSubject = subject;
  b.QwkTo = to;
  b.QwkFrom = "JOE BLOW                 ";
  return b;
}

TEST(LongHeaderLinesTest, WhichLinesAreTaken) {
  const std::string subject_line = "Subject: " + kLongSubject + kE3;
  const std::string to_line = "To: " + kLongTo + kE3;
  const struct Case {
    const char* name;
    std::string text;
    qwk::QwkHeaderBlock block;
    std::string subject, to;
    std::size_t length;
  } cases[] = {
      {"a subject line and its empty line", subject_line + kE3 + "Hi" + kE3, Block(), kLongSubject,
       "", subject_line.size() + 1},
      {"without the empty line", subject_line + "Hi" + kE3, Block(), kLongSubject, "",
       subject_line.size()},
      {"only one empty line goes with it", subject_line + kE3 + kE3, Block(), kLongSubject, "",
       subject_line.size() + 1},
      {"addressee and subject, either order", to_line + subject_line + kE3, Block(), kLongSubject,
       kLongTo, to_line.size() + subject_line.size() + 1},
      {"label in any case", "SUBJECT: " + kLongSubject + kE3, Block(), kLongSubject, "",
       subject_line.size()},
      {"a field cut at a blank, held trimmed", "Subject: " + std::string(24, 'x') + " and on" + kE3,
       Block(std::string(24, 'x')), std::string(24, 'x') + " and on", "", 9 + 31 + 1},
      {"the header's subject not continued", "Subject: Something else entirely, long" + kE3,
       Block(), "", "", 0},
      {"not longer than the header's field", "Subject: " + kLongSubject.substr(0, 25) + kE3,
       Block(), "", "", 0},
      {"an empty header field is continued by nothing", "Subject: " + std::string(30, 'y') + kE3,
       Block(""), "", "", 0},
      {"not at the text's start", "Hello" + kE3 + subject_line, Block(), "", "", 0},
      {"a line not ended", "Subject: " + kLongSubject, Block(), "", "", 0},
      {"a From line is never taken and ends them",
       "From: " + std::string(30, 'f') + kE3 + subject_line, Block(), "", "", 0},
      {"a From line after a taken one stays", subject_line + "From: Someone" + kE3, Block(),
       kLongSubject, "", subject_line.size()},
      {"a second subject line stays", subject_line + subject_line, Block(), kLongSubject, "",
       subject_line.size()},
      {"a label without its blank", "Subject:" + kLongSubject + kE3, Block(), "", "", 0},
      {"empty text", "", Block(), "", "", 0},
  };
  for (const Case& c : cases) {
    const LongHeaderLines taken = TakeLongHeaderLines(c.text, c.block);
    EXPECT_EQ(taken.subject, c.subject) << c.name;
    EXPECT_EQ(taken.to, c.to) << c.name;
    EXPECT_EQ(taken.length, c.length) << c.name;
  }
}

}  // namespace
}  // namespace importer
