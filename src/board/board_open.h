// Opening a board file: every board file is opened read-write, denying
// nothing to the other nodes, with its record size.
#pragma once

#include <cstddef>
#include <string>

#include "platform/typed_file.h"

namespace board {

// Binds and opens an existing file; 0 or the DOS error code of the open.
int OpenBoardFile(platform::TypedFile& file, std::string dos_path, std::size_t record_size);

// The same for an open that no one reports: a failure ends the run as a
// run-time error with the DOS error code.
void OpenBoardFileOrEnd(platform::TypedFile& file, std::string dos_path, std::size_t record_size);

}  // namespace board
