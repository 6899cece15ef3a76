// Writing one extracted member as a plain file in the output directory. The
// file is opened so that nothing already in the directory is followed: a
// link planted under the member's name is never written through.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace archivers {

enum class MemberWrite {
  kWritten,
  kKept,     // without overwrite: something of that name is there already
  kFailed,   // the file could not be made; a line says why
  kDamaged,  // the member's data could not be read; nothing is left behind
};

// Hands the sink the member's data in pieces; returns false when the data
// cannot be read (the sink has then been given only part of it).
using MemberSource = std::function<bool(const std::function<bool(std::string_view)>& sink)>;

// Writes dir/name (name a plain file name without separators). With
// overwrite, the data goes to a temporary file in dir that replaces the old
// entry only once complete; without it, an existing entry of any kind is
// kept as it is.
MemberWrite WriteMemberFile(const std::string& dir, const std::string& name, bool overwrite,
                            const MemberSource& source);

}  // namespace archivers
