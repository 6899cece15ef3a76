// The host-independent part of the atomic file: the path kept, and the
// buffered writer over a descriptor (the hosts' halves open, write, flush and
// rename).
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The separators of a host path: Windows takes both.
#if defined(_WIN32)
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

constexpr char kTempPrefix[] = ".deskmail-";
constexpr char kTempSuffix[] = ".tmp";

// Appends text at out[at], returning the new end.
std::size_t Append(char* out, std::size_t at, const char* text, std::size_t size) {
  std::memcpy(out + at, text, size);
  return at + size;
}

}  // namespace

// The longest directory part is 4095 characters, and prefix, 16 digits, suffix and the closing NUL
// add 31, so the name fits the 64 spare bytes of temp_ without a check.
void AtomicFile::NameTemporary(std::uint64_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t at = Append(temp_, 0, path_, dir_length_);
  at = Append(temp_, at, kTempPrefix, sizeof kTempPrefix - 1);
  // Lowest digit first: 0x1A gives "a1" and then fourteen zeros.
  for (int i = 0; i < 16; ++i, value >>= 4) temp_[at++] = kHex[value & 0xF];
  at = Append(temp_, at, kTempSuffix, sizeof kTempSuffix - 1);
  temp_[at] = '\0';
}

bool AtomicFile::Prepare(std::string_view host_path) {
  // Cleared before the checks, so a refused path leaves Prepared() false even after an earlier
  // success.
  path_length_ = dir_length_ = 0;
  if (host_path.empty() || host_path.size() >= kMaxPath ||
      kSeparators.find(host_path.back()) != std::string_view::npos)
    return false;
  // A NUL inside would end path_ early as a C string and name another file.
  if (host_path.find('\0') != std::string_view::npos) return false;
  std::memcpy(path_, host_path.data(), host_path.size());
  path_[host_path.size()] = '\0';
  path_length_ = host_path.size();
  const std::size_t slash = host_path.find_last_of(kSeparators);
  // "a/b.txt" gives 2; a bare "b.txt" gives 0, which puts the temporary name in the current
  // directory too.
  dir_length_ = slash == std::string_view::npos ? 0 : slash + 1;
  return true;
}

void BufferedFdWriter::Put(std::string_view bytes) {
  if (error_ != 0) return;
  if (bytes.size() > kBufferSize - used_) {
    // Older bytes go out first to keep the order: with 65000 buffered, 536 are free, so a piece of
    // 1000 empties the buffer before it is copied in.
    WriteOut(buffer_, used_);
    used_ = 0;
    if (bytes.size() >= kBufferSize) {
      WriteOut(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

bool BufferedFdWriter::Flush() {
  WriteOut(buffer_, used_);
  used_ = 0;
  return error_ == 0;
}

void BufferedFdWriter::WriteOut(const char* data, std::size_t size) {
  while (size > 0 && error_ == 0) {
    const long long n = WriteSome(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else if (n == 0) {
      // A write of nothing sets no errno and would repeat forever, so it counts as an I/O error.
      error_ = EIO;
    } else {
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
}

}  // namespace platform
