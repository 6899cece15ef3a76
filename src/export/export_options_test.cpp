/*
 * Checks how command-line words become export options: letter case, cutting to length, defaults
 * and which word wins. Each check parses its own word list, so nothing carries over.
 */
#include "export/export_options.h"

#include <gtest/gtest.h>

namespace exporter {
namespace {

// A later option replaces only its own kind: "/D:B:" and "/N:two" override the earlier pair and
// give "B:\" and "TWO". An empty /N: leaves the name empty instead of falling back to DESKMAIL.
TEST(ExportOptionsTest, PacketNameAndTargetDirectory) {
  const struct {
    std::vector<std::string> words;
    std::string name, dir;
  } cases[] = {
      {{"Joe", "Blow"}, "DESKMAIL", ""},
      {{"/N:MYPACKET.QWK"}, "MYPACKET", ""},
      {{"/n:averylongname"}, "AVERYLON", ""},
      {{"/N:"}, "", ""},
      {{"/N:.QWK"}, "", ""},
      {{"/d:c:\\tmp"}, "DESKMAIL", "C:\\TMP\\"},
      {{"/D:C:\\TMP\\"}, "DESKMAIL", "C:\\TMP\\"},
      {{"/D:A:\\", "/N:one", "/D:B:", "/N:two"}, "TWO", "B:\\"},
      {{"/D:" + std::string(300, 'x')}, "DESKMAIL", std::string(255, 'X')},
  };
  for (const auto& c : cases) {
    const ExportOptions o = ReadExportOptions(c.words);
    EXPECT_EQ(o.PacketName, c.name) << c.words[0];
    EXPECT_EQ(o.TargetDir, c.dir) << c.words[0];
  }
}

TEST(ExportOptionsTest, Switches) {
  EXPECT_TRUE(ReadExportOptions({"Joe"}).UpdatePointers);
  EXPECT_FALSE(ReadExportOptions({"/nu", "Joe"}).UpdatePointers);
  // /NU counts only as a whole word, so here the default stays.
  EXPECT_TRUE(ReadExportOptions({"/NUX"}).UpdatePointers);
  EXPECT_FALSE(ReadExportOptions({"Joe"}).LinkWatchMode);
  EXPECT_TRUE(ReadExportOptions({"/ns"}).LinkWatchMode);
  EXPECT_FALSE(ReadExportOptions({"Joe"}).ExtendedPacket);
  EXPECT_TRUE(ReadExportOptions({"/x", "Joe"}).ExtendedPacket);
  EXPECT_FALSE(ReadExportOptions({"/XX"}).ExtendedPacket);  // a whole word only
}

}  // namespace
}  // namespace exporter
