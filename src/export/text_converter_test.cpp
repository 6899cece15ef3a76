#include "export/text_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace exporter {
namespace {

const std::string kE3 = "\xE3";

// The converted text of records as one string of whole blocks.
std::string Convert(const std::vector<std::string>& records) {
  TextConverter t;
  for (const std::string& r : records) {
    if (!t.AddRecord(r)) break;
  }
  t.Finish();
  return std::string(t.BlockBytes());
}

// Text padded with blanks to whole blocks.
std::string Blocks(std::string s) {
  s.resize((s.size() + 127) / 128 * 128, ' ');
  return s;
}

struct Case {
  const char* name;
  std::vector<std::string> records;
  std::string expected;
};

TEST(TextConverterTest, CharacterRules) {
  const std::string x63(63, 'x'), y63(63, 'y'), y64(64, 'y');
  const Case cases[] = {
      {"exactly 128 characters: one block, nothing added", {x63 + "\r\n" + y64}, x63 + kE3 + y64},
      {"127 characters: a line end closes the block", {x63 + "\r" + y63}, x63 + kE3 + y63 + kE3},
      {"five letters and CR LF", {"Hello\r\n"}, Blocks("Hello" + kE3)},
      {"soft return 0x8D ends a line too",
       {"ab\x8D"
        "cd"},
       Blocks("ab" + kE3 + "cd" + kE3)},
      {"line feeds dropped everywhere", {"\na\nb\n"}, Blocks("ab" + kE3)},
      {"0xE3 and other control characters kept",
       {"a\xE3\x07"
        "b"},
       Blocks("a" + kE3 +
              "\x07"
              "b" +
              kE3)},
      {"a line split over two records", {"Hel", "lo\r"}, Blocks("Hello" + kE3)},
      {"control line at record start with CR", {"\x01MSGID: 1:2/3 1234\rHi\r"}, Blocks("Hi" + kE3)},
      {"control line at record start without CR: only 0x01 dropped",
       {"\x01PID x", "\r"},
       Blocks("PID x" + kE3)},
      {"control line inside a record with CR",
       {"Hi\r\x01SEEN-BY: 1/2\rThere\r"},
       Blocks("Hi" + kE3 + "There" + kE3)},
      {"control line inside a record without CR ends the text",
       {"Hi\r\x01SEEN-BY: 1/2", "More\r"},
       Blocks("Hi" + kE3)},
      {"control line running on after text without line end", {"Bye\x01PATH"}, Blocks("Bye" + kE3)},
      {"no records", {}, ""},
      {"empty records", {"", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.records), c.expected) << c.name;
}

TEST(TextConverterTest, ControlLineEndingTheTextAsksForNoMoreRecords) {
  TextConverter t;
  EXPECT_TRUE(t.AddRecord("Hi\r"));
  EXPECT_FALSE(t.AddRecord("ok\x01kludge"));
  EXPECT_TRUE(t.Ended());
  EXPECT_FALSE(t.AddRecord("never taken\r"));
  t.Finish();
  ASSERT_EQ(t.TextBlockCount(), 1u);
  EXPECT_EQ(std::string(t.BlockBytes().substr(0, 128)), Blocks("Hi" + kE3 + "ok" + kE3));
}

TEST(TextConverterTest, LongLineBrokenAtTheLastBlank) {
  // 101 characters: the 79th is the seventh c, and the last blank then
  // pending is the one before the c's.
  const std::string line =
      std::string(50, 'a') + " " + std::string(20, 'b') + " " + std::string(29, 'c');
  TextConverter t;
  t.AddRecord(line.substr(0, 79));
  EXPECT_EQ(t.PendingText(),
            std::string(50, 'a') + " " + std::string(20, 'b') + kE3 + std::string(7, 'c'));
  EXPECT_EQ(t.LineLength(), 7);
  t.AddRecord(line.substr(79) + "\r");
  t.Finish();
  EXPECT_EQ(
      std::string(t.BlockBytes().substr(0, 128)),
      Blocks(std::string(50, 'a') + " " + std::string(20, 'b') + kE3 + std::string(29, 'c') + kE3));
}

TEST(TextConverterTest, BreakAtABlankOfAnEarlierPendingLine) {
  TextConverter t;
  t.AddRecord("ab cd\r" + std::string(79, 'x'));
  // The current line holds no blank; the earlier line's blank takes the break.
  EXPECT_EQ(t.PendingText(), "ab" + kE3 + "cd" + kE3 + std::string(79, 'x'));
  EXPECT_EQ(t.LineLength(), 2 + 1 + 79);
  t.AddRecord("x\r");
  EXPECT_EQ(t.LineLength(), 0);
  t.Finish();
  EXPECT_EQ(std::string(t.BlockBytes().substr(0, 128)),
            Blocks("ab" + kE3 + "cd" + kE3 + std::string(80, 'x') + kE3));
}

// A whole line goes in as it is: longer than 78, its blanks no break point,
// its bytes not replaced, across a block end; the text after it follows the
// rules as ever, but never breaks inside it.
TEST(TextConverterTest, WholeLineIsNeverBroken) {
  TextConverter t;
  const std::string line = "Subject: " + std::string(40, 'a') + " \x01\r " + std::string(40, 'b');
  ASSERT_TRUE(t.AddWholeLine(line));
  ASSERT_TRUE(t.AddWholeLine(std::string(100, 'c')));
  EXPECT_EQ(t.LineLength(), 0);
  t.AddRecord(std::string(79, 'x') + "\r");           // no blank of its own to break at
  t.AddRecord("y z " + std::string(77, 'w') + "\r");  // breaks at its own blank
  t.Finish();
  const std::string text = line + kE3 + std::string(100, 'c') + kE3 + std::string(79, 'x') + kE3 +
                           "y z" + kE3 + std::string(77, 'w') + kE3;
  EXPECT_EQ(std::string(t.BlockBytes()), Blocks(text));
  EXPECT_EQ(t.TextBlockCount(), Blocks(text).size() / 128);
}

TEST(TextConverterTest, LineWithoutAnyBlankRunsOnWhole) {
  TextConverter t;
  t.AddRecord(std::string(100, 'x'));
  EXPECT_EQ(t.PendingText(), std::string(100, 'x'));
  EXPECT_EQ(t.LineLength(), 100);
  t.AddRecord(std::string(100, 'y'));
  // 128 characters went into a block; the rest of the line still pends.
  ASSERT_EQ(t.TextBlockCount(), 1u);
  EXPECT_EQ(t.PendingText(), std::string(72, 'y'));
  EXPECT_EQ(t.LineLength(), 200);
  t.AddRecord(" z\r");  // a blank after the 79th character breaks right there
  EXPECT_EQ(t.PendingText(), std::string(72, 'y') + kE3 + "z" + kE3);
  EXPECT_EQ(t.LineLength(), 0);
}

TEST(TextConverterTest, TextCutAt254Blocks) {
  // 252 converted characters a record; 130 records need more than 254 blocks.
  std::string record;
  for (int i = 0; i < 4; ++i) record += std::string(62, 'x') + "\r";
  TextConverter t;
  int taken = 0;
  while (t.AddRecord(record)) ++taken;
  EXPECT_EQ(taken, 254 * 128 / 252);  // the record that filled block 254 ends the text
  t.Finish();
  EXPECT_EQ(t.TextBlockCount(), 254u);
  EXPECT_EQ(t.MessageBlockCount(), 255u);
  EXPECT_EQ(t.PendingText(), "");
}

// The character rules applied one character at a time, as written: the
// converter takes runs of ordinary characters in pieces and must come to
// exactly the same blocks, pending text and line length.
struct ByCharacter {
  std::string pending, out;
  int line_length = 0;
  bool ended = false;

  void After() {
    if (line_length > 78) {
      const auto blank = pending.rfind(' ');
      if (blank != std::string::npos) {
        pending[blank] = '\xE3';
        line_length = static_cast<int>(pending.size() - blank - 1);
      }
    }
    if (pending.size() >= 128) {
      out += pending.substr(0, 128);
      pending.erase(0, 128);
      if (out.size() == 254 * 128) pending.clear(), ended = true;
    }
  }
  void Add(const std::string& r) {
    for (std::size_t i = 0; i < r.size() && !ended; ++i) {
      const char c = r[i];
      if (c == '\x01') {
        const auto cr = r.find('\r', i);
        if (cr != std::string::npos) {
          i = cr;
        } else if (i > 0) {
          ended = true;
          return;
        }
      } else if (c == '\r' || c == '\x8D') {
        pending += '\xE3';
        line_length = 0;
      } else if (c != '\n') {
        pending += c;
        ++line_length;
      }
      After();
    }
  }
};

TEST(TextConverterTest, SameResultAsTheRulesOneCharacterAtATime) {
  // Words, blanks, long runs without blanks, line ends and control marks in
  // random records: every break and cut position comes up many times.
  const std::string alphabet = "aaaaabbbcc      \r\n\x8D\x01";
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int message = 0; message < 3000; ++message) {
    TextConverter t;
    ByCharacter want;
    const std::uint32_t records = next(8);
    for (std::uint32_t r = 0; r < records; ++r) {
      std::string record;
      const std::uint32_t length = next(256);
      const bool long_words = next(3) == 0;
      for (std::uint32_t i = 0; i < length; ++i) {
        char c = alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
        if (c == '\x01' && next(4) != 0) c = 'd';  // control marks now and then
        if (long_words && c == ' ') c = 'e';
        record += c;
      }
      const bool more = t.AddRecord(record);
      want.Add(record);
      ASSERT_EQ(more, !want.ended) << "message " << message << " record " << r;
      ASSERT_EQ(t.PendingText(), want.pending) << "message " << message << " record " << r;
      ASSERT_EQ(t.LineLength(), want.line_length) << "message " << message << " record " << r;
      if (!more) break;
    }
    ASSERT_EQ(t.BlockBytes(), want.out) << "message " << message;
  }
}

}  // namespace
}  // namespace exporter
