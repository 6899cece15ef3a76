// The board's set-up and user files: CONFIG.RA from the RA directory;
// USERS.BBS, USERSXI.BBS and LASTREAD.BBS from MessageBasePath. Each is
// opened for the one operation and closed again before it returns.
//
// Operations that open a file for the board set-up return the DOS error code
// of the open (0 when it worked), so that the set-up can show its message; a
// read or write that fails once the file is open ends the run as a run-time
// error (100 for a record that is not there). WriteLastRead, which nobody
// reports, ends the run on a failed open too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/config_records.h"
#include "platform/typed_file.h"

namespace board {

inline constexpr std::size_t kMessageBasePathMax = 60;

// Reads record 0 of ra_dir + "CONFIG.RA" and gives MessageBasePath its final
// backslash. A file shorter than one record is run-time error 100.
int LoadBoardConfig(std::string_view ra_dir, BoardConfig& config);

// The directory with a final separator: "\" appended unless it already ends
// in "\" (or "/", the host's separator); the result cut to 60 characters, so
// a path of 60 characters stays as it is.
std::string WithFinalBackslash(std::string_view path);

struct FoundUser {
  bool found = false;
  UserRecord record;
  std::uint16_t record_number = 0;  // also the user's record in LASTREAD.BBS
};

// Whether a record marked deleted (Attribute bit 0) can match: the export
// finds such a user as any other; the uploader of a packet never is one.
enum class DeletedUsers { kMatch, kSkip };

// Reads USERS.BBS from the first record until one matches the name: both
// without leading and trailing blanks, upper-cased, equal character for
// character (blanks inside count). The first match wins.
int FindUser(std::string_view message_base_path, std::string_view name, FoundUser& result,
             DeletedUsers deleted = DeletedUsers::kMatch);

// USERSXI.BBS is opened before the set-up knows whether the user was found,
// and read only for a found user: two steps. ReadUserExtension closes it.
int OpenUserExtension(std::string_view message_base_path, platform::TypedFile& file);
void ReadUserExtension(platform::TypedFile& file, std::uint32_t extension_index,
                       UserExtension& extension);

int ReadLastRead(std::string_view message_base_path, std::uint16_t record_number,
                 LastReadRecord& record);
// Writes the 400 bytes at the record number; nothing else of the file changes.
void WriteLastRead(std::string_view message_base_path, std::uint16_t record_number,
                   const LastReadRecord& record);

}  // namespace board
