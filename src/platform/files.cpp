// The host-independent part of the file calls: the DOS paths resolved, the
// host's own call made by its half.
#include "platform/files.h"

#include "platform/dos_path.h"
#include "platform/host_file.h"

namespace platform {

bool EntryExists(std::string_view dos_path) {
  return EntryKindOf(dos_path) != EntryKind::kNone;
}

int RenameFile(std::string_view from, std::string_view to) {
  NoteDirectoriesChanged();
  const HostPath a = ResolveDosPath(from);
  if (a.error != 0) return a.error;
  const HostPath b = ResolveDosPath(to);
  if (b.error != 0) return b.error;
  return HostRenameNoReplace(a.path, b.path);
}

}  // namespace platform
