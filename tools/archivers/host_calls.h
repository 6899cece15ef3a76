// The companion archivers' calls on the host that differ between POSIX and
// Windows, one function each; the build takes host_calls_posix.cpp or
// host_calls_windows.cpp. Paths are host paths (UTF-8 on Windows); file
// descriptors are the C run-time's, always in binary mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archivers {

// The separators of a host path.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "/\\";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

enum class EntryKind { kMissing, kPlainFile, kDirectory, kOther };

// What the entry of that name is, a link not followed (a link is kOther).
EntryKind EntryKindOf(const std::string& path);
// What the entry of that name leads to, links followed; with kMissing errno
// says why.
EntryKind TargetKindOf(const std::string& path);

// Which file a name leads to, whatever the name: on POSIX the device and
// inode, on Windows the volume serial number and the file index (the C
// run-time's stat gives no inode there). Two names of one file, a hard
// link or another spelling included, have the same identity.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The names in a directory, "." and ".." left out, in no order.
std::vector<std::string> NamesIn(const std::string& dir);

// Opens a file for reading in binary mode; with follow false a link is
// refused (ELOOP). The descriptor, or -1 with errno set.
int OpenForReading(const std::string& path, bool follow);

// What a file is: its size, whether it is a plain file, its permission bits
// (on Windows those a POSIX reader would give it: 0644, or 0444 when
// read-only) and its modification time in seconds since 1970.
struct FileFacts {
  std::uint64_t size = 0;
  bool plain = false;
  unsigned mode = 0;
  long long mtime = 0;
};
// Of an open file.
bool FactsOf(int fd, FileFacts& facts);
// Of the entry of that name, a link not followed (a link is not plain);
// false with errno set when there is none.
bool EntryFactsOf(const std::string& path, FileFacts& facts);

// Gives a file the permission bits of another (nothing on Windows).
bool KeepMode(int fd, unsigned mode);

// Moves fd's position as lseek does, with 64-bit offsets on every host.
long long Seek(int fd, long long offset, int whence);

// Reads up to length bytes at fd's position: the count (0 at the end), or
// -1 with errno set.
long long ReadSome(int fd, void* bytes, std::size_t length);

// Closes a descriptor: 0, or -1 with errno set (a write that failed late).
int CloseFile(int fd);

// Removes a file's name; false with errno set.
bool RemoveFile(const std::string& path);

// Reads up to length bytes at offset without moving the file position: the
// count (0 at the end), or -1 with errno set.
long long ReadAt(int fd, void* bytes, std::size_t length, std::uint64_t offset);

// Writes up to length bytes at fd's position: the count, or -1 with errno set.
long long WriteSome(int fd, const void* bytes, std::size_t length);

// Brings the file at path (and, on POSIX, its directory entry) to the disk.
// Windows flushes only through a handle opened for writing. File systems
// that cannot sync are taken as they are. False with errno set.
bool SyncPathToDisk(const std::string& path);

// Renames from over to, replacing a plain file there; false with errno set.
bool RenameReplacing(const std::string& from, const std::string& to);

// Bytes an unprivileged writer may still use on the file system of fd's
// file; UINT64_MAX when the file system does not say.
std::uint64_t FreeBytes(int fd);

// Standard output and error as the archivers write them: bytes as they are
// (binary), whole lines reaching a pipe in the order written.
void PrepareStandardOutput();

}  // namespace archivers
