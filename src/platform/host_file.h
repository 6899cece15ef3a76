// The host's open files by their native handles, for the typed files and the
// output files: each call is one host call (or a loop of them for a short
// transfer) and answers with a DOS error code, so the record and buffer logic
// above it is the same on every host. Files are opened in binary mode and
// deny nothing to other programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A POSIX file descriptor or a Windows handle; kNoHostFile when none.
using HostFile = std::intptr_t;
inline constexpr HostFile kNoHostFile = -1;

enum class HostOpen {
  kExisting,  // read-write, the file must exist
  kCreate,    // read-write, created or emptied
};
// 0 and the handle in file, or the DOS code of the failed open (3 when the
// directory does not exist, 5 for a directory or a device).
int HostOpenFile(const std::string& host_path, HostOpen how, HostFile& file);

// The output files: a plain file of this program's own, never written
// through a link. New (append false): an old plain file of the name is
// erased and the file created exclusively. Append: created when missing, and
// only a plain file with this one name is taken. size gets the file's size.
// 5 for an entry that is no plain file.
int HostOpenOutput(const std::string& host_path, bool append, HostFile& file, std::uint64_t& size);

// Read-only, for bytes that are checked rather than trusted: a plain file,
// never through a link in the name's last place. size gets the file's size.
// 5 for a link (dangling or not), a directory or a device.
int HostOpenInput(const std::string& host_path, HostFile& file, std::uint64_t& size);

// Renames a host path, never over an existing entry (5 then, as on DOS).
int HostRenameNoReplace(const std::string& from, const std::string& to);

void HostCloseFile(HostFile file);
// 0, or 101 when what was written could not be made safe.
int HostCloseOutput(HostFile file);

// Reads up to length bytes at offset: 0 and the count read in done (0 at the
// end of the file), or a DOS code.
int HostReadAt(HostFile file, void* out, std::size_t length, std::uint64_t offset,
               std::size_t& done);
// Writes all of the bytes at offset (or, for an output file, at its end or
// position): 0, or a DOS code.
int HostWriteAt(HostFile file, const void* bytes, std::size_t length, std::uint64_t offset);
int HostWrite(HostFile file, const void* bytes, std::size_t length);

int HostFileSize(HostFile file, std::uint64_t& size);
// Waits until the file's data has reached the disk.
int HostSyncData(HostFile file);
int HostTruncate(HostFile file, std::uint64_t size);

// One attempt at an exclusive lock (or an unlock) of a byte range held by
// this open file: 0, 33 when another open file holds any of it, 1 when the
// file system cannot lock.
int HostLockRange(HostFile file, bool lock, std::uint64_t offset, std::uint64_t length);

// Ends the process at once, as a kill would, without any clean-up.
[[noreturn]] void HostKillProcess();

}  // namespace platform
