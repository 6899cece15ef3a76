// CRC-32 as zip archives and the packet's report use it (the reflected
// polynomial 0xEDB88320, start and end inverted), of bytes in pieces and of
// a whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The CRC-32 of what came before (0 for nothing) continued over bytes, so a
// file can be taken piece by piece.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

struct FileCrc32Result {
  int error = 0;  // 0, or a DOS error code: nothing else holds
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// Size and CRC-32 of the plain file at dos_path (a link is not followed),
// read in large pieces.
FileCrc32Result FileCrc32(std::string_view dos_path);

}  // namespace platform
