#include "platform/crc32.h"

#include <array>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/host_file.h"

namespace platform {
namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  crc = ~crc;
  for (const std::uint8_t b : bytes) crc = kTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

FileCrc32Result FileCrc32(std::string_view dos_path) {
  FileCrc32Result result;
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) {
    result.error = host.error;
    return result;
  }
  HostFile file = kNoHostFile;
  std::uint64_t file_size = 0;
  result.error = HostOpenInput(host.path, file, file_size);
  if (result.error != 0) return result;
  std::vector<std::uint8_t> piece(kPieceBytes);
  for (;;) {
    std::size_t got = 0;
    result.error = HostReadAt(file, piece.data(), piece.size(), result.size, got);
    if (result.error != 0 || got == 0) break;
    result.crc = Crc32(std::span(piece.data(), got), result.crc);
    result.size += got;
  }
  HostCloseFile(file);
  if (result.error != 0) result.size = result.crc = 0;
  return result;
}

}  // namespace platform
