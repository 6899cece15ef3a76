#include "platform/crc32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"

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
  const int fd = ::open(host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    result.error = errno == ELOOP ? kDosAccessDenied : DosErrorFromErrno(errno);
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.error = kDosAccessDenied;
    return result;
  }
  std::vector<std::uint8_t> piece(kPieceBytes);
  for (;;) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = DosErrorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    result.crc = Crc32(std::span(piece.data(), got), result.crc);
    result.size += got;
  }
  ::close(fd);
  if (result.error != 0) result.size = result.crc = 0;
  return result;
}

}  // namespace platform
