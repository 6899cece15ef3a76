#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/charset.h"

namespace platform {
namespace {

// The system's own conversion of one piece of text, or "" when it fails.
std::string Iconv(const char* to, const char* from, std::string in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(in.size() * 4 + 8, '\0');
  char* src = in.data();
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - dst_left);
  return out;
}

// The code page table every host uses agrees with the system's conversion
// for each byte above 127, both ways.
TEST(CharsetTableTest, HighBytesAsTheSystemConvertsThem) {
  for (int b = 128; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Iconv("UTF-8", "CP437", byte);
    ASSERT_FALSE(utf8.empty()) << b;
    EXPECT_EQ(Cp437ToHostName(byte), utf8) << b;
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(b)), utf8) << b;
    EXPECT_EQ(HostTextToCp437(utf8), byte) << b;
  }
}

// Text with anything the code page lacks, or no valid UTF-8, is taken byte
// for byte, as a whole.
TEST(CharsetTableTest, TextOutsideTheCodePageStaysAsItIs) {
  const std::string cases[] = {"J\xC3\xB6rg \xE2\x82\xAC", "caf\xC3", "\xC0\x80",
                               "\xF0\x9F\x98\x80", "\xE2\x98\xBA"};
  for (const std::string& text : cases) EXPECT_EQ(HostTextToCp437(text), text) << text;
  EXPECT_EQ(HostTextToCp437("J\xC3\xB6rg M\xC3\xBCller"), "J\x94rg M\x81ller");
}

}  // namespace
}  // namespace platform
