// A test hook on the program's reads of files: with DESKMAIL_TRACE_READS set
// to a host path, every read call the host file layer makes on a file opened
// for reading is written to that file as one line, "OFFSET LENGTH PATH" (the
// offset and the length asked for, in decimal, and the host path the file
// was opened by). A test checks from it which bytes of a board file the
// program reads, on every host the same way. Without the variable nothing is
// recorded and nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host_file.h"

namespace platform {

// A file of the host file layer was opened for reading under host_path.
void TraceOpened(HostFile file, const std::string& host_path);
// It is being closed.
void TraceClosed(HostFile file);
// A read call of length bytes at offset is about to be made on it.
void TraceRead(HostFile file, std::uint64_t offset, std::size_t length);

}  // namespace platform
