#include "archiver/zip_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/run_program.h"
#include "support/zip_builder.h"

namespace archiver {
namespace {

using testsupport::BuildZip;
using testsupport::BuiltZip;
using testsupport::PutDword;
using testsupport::PutWord;

constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

struct Outcome {
  std::string open_fault;
  std::string read_fault;  // of the first member
  std::string data;
};

Outcome ReadBack(const std::string& bytes, std::uint64_t limit = kNoLimit) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "P.QWK", bytes);
  ZipReader zip;
  Outcome o;
  o.open_fault = zip.Open(dir / "P.QWK");
  if (!o.open_fault.empty() || zip.Members().empty()) return o;
  o.read_fault = zip.ReadMember(zip.Members().front(), limit, [&](std::span<const std::uint8_t> p) {
    o.data.append(reinterpret_cast<const char*>(p.data()), p.size());
  });
  return o;
}

TEST(ZipReaderTest, MembersReadBackWhole) {
  const std::string big(3 * ZipReader::kPieceBytes + 17, 'x');  // several pieces each way
  for (const bool deflate : {true, false}) {
    for (const std::string& data : {std::string(), std::string("short"), big}) {
      const Outcome o = ReadBack(BuildZip({{"MESSAGES.DAT", data, deflate}}).bytes, data.size());
      EXPECT_EQ(o.open_fault, "");
      EXPECT_EQ(o.read_fault, "") << deflate << " " << data.size();
      EXPECT_EQ(o.data, data);
    }
  }
}

TEST(ZipReaderTest, HostileArchivesGiveAFaultNeverACrash) {
  const std::string zeros(10 * 1024 * 1024, '\0');  // deflates to a few KiB
  struct Case {
    const char* what;
    std::vector<testsupport::ZipBuildMember> members;
    std::function<void(BuiltZip&)> damage;
    std::uint64_t limit;
    std::string open_fault, read_fault;
  };
  const Case cases[] = {
      {"empty file",
       {{"A", "a"}},
       [](BuiltZip& z) { z.bytes.clear(); },
       kNoLimit,
       "too short for a zip archive",
       ""},
      {"cut inside the central directory",
       {{"A", "a"}},
       [](BuiltZip& z) { z.bytes.resize(z.directory_offset + 10); },
       kNoLimit,
       "no end of central directory",
       ""},
      {"directory counted longer than it is",
       {{"A", "a"}},
       [](BuiltZip& z) {
         PutWord(z.bytes, z.end_offset + 8, 3);
         PutWord(z.bytes, z.end_offset + 10, 3);
       },
       kNoLimit,
       "central directory cut short",
       ""},
      {"directory size shorter than its entry",
       {{"A", "a"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.end_offset + 12, 20); },
       kNoLimit,
       "central directory cut short",
       ""},
      {"directory past the end",
       {{"A", "a"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.end_offset + 16, 0x7FFFFFF0); },
       kNoLimit,
       "central directory past its end",
       ""},
      {"directory entry damaged",
       {{"A", "a"}},
       [](BuiltZip& z) { z.bytes[z.directory_entries[0]] = 'X'; },
       kNoLimit,
       "central directory damaged",
       ""},
      {"name longer than the directory",
       {{"A", "a"}},
       [](BuiltZip& z) { PutWord(z.bytes, z.directory_entries[0] + 28, 0xFFFF); },
       kNoLimit,
       "central directory cut short",
       ""},
      {"64-bit records",
       {{"A", "a"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 24, 0xFFFFFFFF); },
       kNoLimit,
       "has 64-bit records",
       ""},
      {"packed size past the end",
       {{"A", "a"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 20, 0x7FFFFFFF); },
       kNoLimit,
       "",
       "data past the end"},
      {"local header past the end",
       {{"A", "a"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 42, 0x7FFFFFFF); },
       kNoLimit,
       "",
       "local header missing"},
      {"local name running into the directory",
       {{"A", "a"}},
       [](BuiltZip& z) { PutWord(z.bytes, z.local_offsets[0] + 26, 0xFFFF); },
       kNoLimit,
       "",
       "data past the end"},
      {"huge inflated size, told",
       {{"A", zeros}},
       [](BuiltZip&) {},
       1000,
       "",
       "larger than written"},
      {"huge inflated size, hidden",
       {{"A", zeros}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 24, 1000); },
       1000,
       "",
       "larger than written"},
      {"CRC wrong",
       {{"A", "abc"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 16, 1); },
       kNoLimit,
       "",
       "CRC wrong"},
      {"stored data changed",
       {{"A", "abc", false}},
       [](BuiltZip& z) { z.bytes[z.local_offsets[0] + 31] = 'X'; },
       kNoLimit,
       "",
       "CRC wrong"},
      {"deflate data damaged",
       {{"A", "abcabcabc"}},
       [](BuiltZip& z) { z.bytes[z.local_offsets[0] + 31] = '\xFF'; },
       kNoLimit,
       "",
       "data damaged"},
      {"deflate data cut short",
       {{"A", std::string(5000, 'q') + "tail"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 20, 3); },
       kNoLimit,
       "",
       "data cut short"},
      {"size smaller than the data",
       {{"A", "abcdef"}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 24, 3); },
       kNoLimit,
       "",
       "size wrong"},
      {"stored sizes that disagree",
       {{"A", "abcdef", false}},
       [](BuiltZip& z) { PutDword(z.bytes, z.directory_entries[0] + 24, 3); },
       kNoLimit,
       "",
       "size wrong"},
      {"unknown method",
       {{"A", "abc"}},
       [](BuiltZip& z) { PutWord(z.bytes, z.directory_entries[0] + 10, 12); },
       kNoLimit,
       "",
       "packed by an unknown method"},
      {"encrypted",
       {{"A", "abc"}},
       [](BuiltZip& z) { PutWord(z.bytes, z.directory_entries[0] + 8, 1); },
       kNoLimit,
       "",
       "encrypted"},
  };
  for (const Case& c : cases) {
    BuiltZip zip = BuildZip(c.members);
    c.damage(zip);
    const Outcome o = ReadBack(zip.bytes, c.limit);
    EXPECT_EQ(o.open_fault, c.open_fault) << c.what;
    EXPECT_EQ(o.read_fault, c.read_fault) << c.what;
    EXPECT_LE(o.data.size(), c.limit) << c.what;
  }
}

// Every cut and every byte set to 0xFF of a small archive: each read ends,
// within the file, whatever it finds.
TEST(ZipReaderTest, EveryCutAndEveryDamagedByteEnds) {
  const BuiltZip zip =
      BuildZip({{"MESSAGES.DAT", std::string(300, 'm')}, {"001.NDX", "12345", false}});
  for (std::size_t i = 0; i < zip.bytes.size(); ++i) {
    ReadBack(zip.bytes.substr(0, i), 300);
    std::string damaged = zip.bytes;
    damaged[i] = '\xFF';
    const Outcome o = ReadBack(damaged, 300);
    EXPECT_LE(o.data.size(), 300u) << i;
  }
}

}  // namespace
}  // namespace archiver
