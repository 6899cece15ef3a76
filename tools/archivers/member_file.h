// Writing one extracted member as a plain file in the output directory. The
// file is opened so that nothing already in the directory is followed: a
// link planted under the member's name is never written through. Writing
// stops when a member grows past the size limit or the file system's free
// space would fall below a reserve, so that a small archive that unpacks
// into gigabytes cannot fill the disk the board lives on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace archivers {

// The reply file of a packet is the largest member the program asks for. The
// message base text file holds at most 65,535 records of 255 characters
// (about 16 MB), so no reply file a board can take comes near 32 MiB, even
// with its 128-byte blocks' padding and headers.
inline constexpr std::uint64_t kDefaultMemberLimit = std::uint64_t{32} << 20;
// Free space left untouched on the file system: room for the posting of the
// largest reply into the message base and for the other nodes of the board.
inline constexpr std::uint64_t kFreeSpaceReserve = std::uint64_t{64} << 20;

struct WriteLimits {
  std::uint64_t max_bytes = kDefaultMemberLimit;  // of one member's data
  std::uint64_t reserve = kFreeSpaceReserve;      // free bytes to leave on the file system
};

enum class MemberWrite {
  kWritten,
  kKept,      // without overwrite: something of that name is there already
  kFailed,    // the file could not be made; a line says why
  kDamaged,   // the member's data could not be read; nothing is left behind
  kTooLarge,  // the data went past the size limit; nothing is left behind
  kNoRoom,    // the free space would fall below the reserve; nothing is left behind
};

// Hands the sink the member's data in pieces; returns false when the data
// cannot be read (the sink has then been given only part of it).
using MemberSource = std::function<bool(const std::function<bool(std::string_view)>& sink)>;

// Writes dir/name (name a plain file name without separators). The data goes
// to a temporary file in dir (temporary_file.h) that is renamed to name only
// once complete and checked; with overwrite it replaces the old entry,
// without it an existing entry of any kind is kept as it is. A write that
// fails or passes a limit removes what it wrote.
MemberWrite WriteMemberFile(const std::string& dir, const std::string& name, bool overwrite,
                            const WriteLimits& limits, const MemberSource& source);

}  // namespace archivers
