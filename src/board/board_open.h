// Opening a board file: every board file is opened read-write, denying
// nothing to the other nodes, bound with the size of its record type, so that
// a read or write of any other record type ends the run (typed_file.h).
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/typed_file.h"

namespace board {

// Binds and opens an existing file of Record; 0 or the DOS error code of the
// open.
template <class Record>
int OpenBoardFile(platform::TypedFile& file, std::string dos_path);

// The same for an open that no one reports: a failure ends the run as a
// run-time error with the DOS error code.
template <class Record>
void OpenBoardFileOrEnd(platform::TypedFile& file, std::string dos_path);

// The same with a bare record size, for a handle that is only locked, never
// read, and so has no record type.
int OpenBoardFile(platform::TypedFile& file, std::string dos_path, std::size_t record_size);
void OpenBoardFileOrEnd(platform::TypedFile& file, std::string dos_path, std::size_t record_size);

// Closes a bound file and opens its name again, to see what other nodes
// appended or put in its place since; a failure ends the run.
void ReopenOrEnd(platform::TypedFile& file);

template <class Record>
int OpenBoardFile(platform::TypedFile& file, std::string dos_path) {
  const int error = OpenBoardFile(file, std::move(dos_path), Record::kSize);
  if constexpr (Record::kReadRecordsOnly) file.ReadRecordsOnly();
  return error;
}

template <class Record>
void OpenBoardFileOrEnd(platform::TypedFile& file, std::string dos_path) {
  OpenBoardFileOrEnd(file, std::move(dos_path), Record::kSize);
  if constexpr (Record::kReadRecordsOnly) file.ReadRecordsOnly();
}

}  // namespace board
