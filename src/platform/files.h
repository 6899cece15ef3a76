// Whole-file and directory operations on DOS paths. Each returns a DOS error
// code (0 for success) unless it says otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A plain file exists under that name (hidden, system and read-only files
// count; a directory does not).
bool FileExists(std::string_view dos_path);
bool DirectoryExists(std::string_view dos_path);

int RenameFile(std::string_view from, std::string_view to);
int EraseFile(std::string_view dos_path);
int MakeDirectory(std::string_view dos_path);
int RemoveDirectory(std::string_view dos_path);
int ChangeDirectory(std::string_view dos_path);
// The host path of a directory a child program is to run in, in host_dir:
// 0, or the code that changing into it would give (3 when it is missing).
int DirectoryForChild(std::string_view dos_path, std::string& host_dir);

// The host's absolute path of the working directory (code page 437).
std::string CurrentDirectory();

// Names (code page 437) of the plain files in a directory whose names match a
// DOS wildcard pattern (* and ?, case-blind), in byte order.
std::vector<std::string> ListFiles(std::string_view dos_dir, std::string_view pattern);

// DOS wildcard match, case-blind: * and ? within a name; "*.*" matches all.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
