// The companion archivers' temporary files. Each archive or member is
// written to a temporary file in the directory of the file it becomes and
// renamed when whole, so that no half-written file ever bears a real name.
// A temporary is named ".PROGRAM-PID-N.tmp" (".pkzip-4242-0.tmp"): the
// program that made it, the process id of its run and a count. The run
// removes it when it fails or is interrupted (SIGINT, SIGTERM, SIGHUP); one
// left by a run that was killed outright is removed by the next run of the
// same program in that directory once no process of that id is alive.
//
// The calls on the host are kept in the few functions here, so that another
// host changes only them.
#pragma once

#include <string>
#include <string_view>

namespace archivers {

// Reads the test hook on the archivers' writes from
// DESKMAIL_FAULT_ARCHIVER_WRITE (the program's own hook, platform/write_fault.h)
// and sets up the removal of the temporary on an interruption. Called first
// in main.
void PrepareTemporaryFiles();

// Creates a new temporary file in dir (a host path) named for program
// ("pkzip") and this process; it becomes the one an interruption removes.
// The file descriptor, or -1 with errno set; path gets the file's path.
int CreateTemporary(const std::string& dir, std::string_view program, std::string& path);

// The temporary last created is renamed or removed: an interruption no
// longer removes anything.
void ForgetTemporary();

// Writes all of bytes to fd (a temporary), honouring the test hook; false
// with errno set when the file system refuses them.
bool WriteToTemporary(int fd, std::string_view bytes);

// Renames temp_path to path only when nothing bears that name (not even a
// dangling link); false with errno set (EEXIST when something does).
bool RenameWithoutReplacing(const std::string& temp_path, const std::string& path);

// Brings the file behind fd to the disk; file systems that cannot sync
// (EINVAL) are taken as they are.
bool SyncFile(int fd);

// The directory of a host path: "." for a bare name.
std::string DirectoryOf(const std::string& path);

// Removes the temporaries of program's naming directly inside dir whose
// process is no longer alive: plain files of the running user only, by the
// directory entry (a link is never followed, nor removed).
void RemoveStaleTemporaries(const std::string& dir, std::string_view program);

}  // namespace archivers
