// A file put in place whole: written under a temporary name in its own
// directory and renamed onto its name only once every byte is on the disk, so
// a reader sees the old file or the new one, never a part. The temporary name
// is unpredictable and created exclusively without following a link: a link
// or file planted under it is never written through, only passed over.
//
// Prepare copies the path into the object's own storage; from then on
// Create, the writer, Commit and Discard allocate nothing and make only
// async-signal-safe calls, so a signal handler may put the file in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class AtomicFile {
 public:
  // The unpredictable part of a temporary name; tests hand in their own.
  using NameSource = std::uint64_t (*)();
  static std::uint64_t RandomName();

  // Takes the host path of the file to be put in place. False when the path
  // is empty or too long to be kept.
  bool Prepare(std::string_view host_path);
  bool Prepared() const { return path_length_ != 0; }
  const char* Path() const { return path_; }

  // Creates a fresh temporary file beside the target (names taken are passed
  // over). Returns its descriptor, or -1 with errno set.
  int Create(NameSource names = &RandomName);
  const char* TemporaryPath() const { return temp_; }

  // Flushes fd to the disk, closes it and renames the temporary file onto the
  // target. On failure the temporary file is removed; errno says why.
  bool Commit(int fd);
  // Closes fd and removes the temporary file.
  void Discard(int fd);

 private:
  static constexpr std::size_t kMaxPath = 4096;
  static constexpr int kNameTries = 16;
  // Puts the temporary name made of value into temp_ (shared by the hosts).
  void NameTemporary(std::uint64_t value);
  char path_[kMaxPath] = {};
  std::size_t path_length_ = 0;
  std::size_t dir_length_ = 0;  // the directory part of path_, its slash included
  char temp_[kMaxPath + 64] = {};
};

// Output to a descriptor gathered in one 64 KiB buffer and written in large
// pieces. Allocates nothing; the first failed write is remembered (errno
// kept) and everything after it is dropped.
class BufferedFdWriter {
 public:
  explicit BufferedFdWriter(int fd) : fd_(fd) {}
  void Put(std::string_view bytes);
  // Writes what is buffered; false when any write failed.
  bool Flush();
  int Error() const { return error_; }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  void WriteOut(const char* data, std::size_t size);
  // One host write of at most size bytes: how many were written, or -1 with
  // errno set.
  static long long WriteSome(int fd, const char* data, std::size_t size);

  int fd_;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

}  // namespace platform
