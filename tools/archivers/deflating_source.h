// A libzip source that deflates a file as libzip reads it, with igzip. It
// tells libzip its data is already deflated (and, once read to the end, its
// CRC-32 and sizes), so libzip copies the bytes into the archive as they
// are: an ordinary deflate member. The file is read and deflated in fixed
// pieces, several at once on threads for a large file, so memory stays the
// same for any size.
#pragma once

#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>

namespace archivers {

// The largest file a member may hold: deflate's worst-case growth must
// still leave the compressed size under 4 GiB, so the archive needs no
// 64-bit records.
inline constexpr std::uint64_t kLargestMember = 4'290'000'000;

// The igzip levels: 1 fastest to 3 best.
inline constexpr int kFastestLevel = 1;
inline constexpr int kBestLevel = 3;

// The compressor of a run: its buffers (under a megabyte for each piece in
// work, four at most) are made once and serve every member in turn, as
// libzip writes one member after another.
// It must outlive the archive's zip_close or zip_discard.
class MemberDeflater {
 public:
  explicit MemberDeflater(int level);
  ~MemberDeflater();
  MemberDeflater(const MemberDeflater&) = delete;
  MemberDeflater& operator=(const MemberDeflater&) = delete;

  // A source for the file host_name, or nullptr with error set. The file
  // is opened when libzip starts reading it, never through a link.
  zip_source_t* SourceFor(const std::string& host_name, zip_error_t* error);

  struct Buffers;

 private:
  std::unique_ptr<Buffers> buffers_;
};

}  // namespace archivers
