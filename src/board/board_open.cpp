/*
 * Binds a TypedFile to a path and record size, then opens it, either returning the DOS error code
 * or ending the run with it.
 */
#include "board/board_open.h"

#include <utility>

#include "platform/run_error.h"

namespace board {

int OpenBoardFile(platform::TypedFile& file, std::string dos_path, std::size_t record_size) {
  file.Assign(std::move(dos_path), record_size);
  return file.Open();
}

void OpenBoardFileOrEnd(platform::TypedFile& file, std::string dos_path, std::size_t record_size) {
  const int error = OpenBoardFile(file, std::move(dos_path), record_size);
  // dos_path was moved from above, so the name comes from the file.
  if (error != 0) platform::RunTimeError(error, file.DosPath(), "cannot open the file");
}

void ReopenOrEnd(platform::TypedFile& file) {
  const int error = file.Open();  // closes it and opens its name again
  if (error != 0) platform::RunTimeError(error, file.DosPath(), "cannot open the file");
}

}  // namespace board
