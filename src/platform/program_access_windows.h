// Who may change a program file on Windows, read from its owner and access
// list: the Windows form of "owned by the running user or root and writable
// by nobody but its owner".
#pragma once

#include <windows.h>

#include "platform/files.h"

namespace platform {

// kFit when the file's owner is the running user, the system, the
// administrators or the installer service, and no one else is allowed to
// write it, change its access list or take it over; kForeignOwner or
// kWritableByOthers otherwise. The handle needs READ_CONTROL. A file whose
// security cannot be read, or that has no access list at all (every user
// may do everything, as on FAT drives), is not fit.
ProgramFitness ProgramAccessFitness(HANDLE file);

}  // namespace platform
