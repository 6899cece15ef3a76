#include "platform/crc32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "support/run_program.h"

namespace platform {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The check value every CRC-32 of this kind gives for "123456789", whole and
// continued piece by piece.
TEST(Crc32Test, KnownValuesWholeAndInPieces) {
  EXPECT_EQ(Crc32(Bytes("")), 0u);
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32(Bytes("6789"), Crc32(Bytes("12345"))), 0xCBF43926u);
}

// A file larger than one read piece gives the CRC of its bytes taken whole;
// a missing file and a link give an error and nothing else.
TEST(Crc32Test, FileInPiecesAndRefusals) {
  testsupport::TempDir dir;
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  testsupport::WriteFile(dir / "P.QWK", bytes);
  const FileCrc32Result whole = FileCrc32(dir / "P.QWK");
  EXPECT_EQ(whole.error, 0);
  EXPECT_EQ(whole.size, bytes.size());
  EXPECT_EQ(whole.crc, Crc32(Bytes(bytes)));

  // A link is refused too, where the host makes links (wine makes none).
  std::error_code no_link;
  std::filesystem::create_symlink(dir / "P.QWK", dir / "L.QWK", no_link);
  for (const std::string name : {"MISSING.QWK", "L.QWK"}) {
    if (no_link && name == "L.QWK") continue;
    const FileCrc32Result r = FileCrc32(dir / name);
    EXPECT_NE(r.error, 0) << name;
    EXPECT_EQ(r.size, 0u) << name;
  }
}

}  // namespace
}  // namespace platform
