// DOS paths to host paths. Every file name the program builds is a DOS path:
// code page 437, "\" or "/" as separators, perhaps a drive letter. Drive X
// maps to the directory in DESKMAIL_DRIVE_X; components are looked up
// case-blind; a component that does not exist keeps the program's spelling.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct HostPath {
  int error = 0;     // 0, or kDosPathNotFound for a drive that is not mapped
  std::string path;  // the host path (UTF-8), valid when error is 0
};

HostPath ResolveDosPath(std::string_view dos_path);

// The DOS code for a failed open of a host path: 3 when the directory it
// lies in does not exist, else the code of errno.
int DosOpenError(const std::string& host_path, int err);

// Case-blind name match of a DOS name against a host directory entry.
bool SameDosName(std::string_view dos_name, std::string_view host_name);

}  // namespace platform
