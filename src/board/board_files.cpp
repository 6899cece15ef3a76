/*
 * Reads the set-up record, looks up a user, and reads or writes what belongs to him.
 * LoadBoardConfig comes first, since it supplies the path the other operations put in front of
 * their file names. FindUser then gives the record number for LASTREAD.BBS and, within the user's
 * record, the index for USERSXI.BBS.
 */
#include "board/board_files.h"

#include "board/board_open.h"
#include "platform/dos_path.h"
#include "text/text_helpers.h"

namespace board {

std::string WithFinalBackslash(std::string_view path) {
  // The cut comes after the append: 59 characters plus the backslash fit in 60, while at 60 the
  // appended one is cut off again.
  return text::Cut(platform::WithFinalBackslash(path, platform::SeparatorsAtEnd::kBackslashOrSlash),
                   kMessageBasePathMax);
}

int LoadBoardConfig(std::string_view ra_dir, BoardConfig& config) {
  platform::TypedFile file;
  const int error = OpenBoardFile<BoardConfig>(file, std::string(ra_dir) + "CONFIG.RA");
  if (error != 0) return error;
  file.Read(config.bytes());
  file.Close();
  // Changes the record in memory only; CONFIG.RA keeps the path as stored.
  config.SetMessageBasePath(WithFinalBackslash(config.MessageBasePath()));
  return 0;
}

int FindUser(std::string_view message_base_path, std::string_view name, FoundUser& result,
             DeletedUsers deleted) {
  platform::TypedFile file;
  const int error = OpenBoardFile<UserRecord>(file, std::string(message_base_path) + "USERS.BBS");
  if (error != 0) return error;
  const std::string wanted = text::MatchKey(name);
  // Set after the open, so on an error code result is left untouched. With no match, found stays
  // false and record holds whatever was read last.
  result.found = false;
  std::uint32_t read = 0;
  while (!file.Eof()) {
    file.Read(result.record.bytes());
    ++read;
    if (deleted == DeletedUsers::kSkip && result.record.Deleted()) continue;
    if (text::MatchKey(result.record.UserName()) == wanted) {
      result.found = true;
      // read already counts the matching record, so the third record gives 2. The mask keeps 16
      // bits: record 65536 would give 0.
      result.record_number = static_cast<std::uint16_t>((read - 1) & 0xFFFF);
      break;
    }
  }
  file.Close();
  return 0;
}

int OpenUserExtension(std::string_view message_base_path, platform::TypedFile& file) {
  return OpenBoardFile<UserExtension>(file, std::string(message_base_path) + "USERSXI.BBS");
}

void ReadUserExtension(platform::TypedFile& file, std::uint32_t extension_index,
                       UserExtension& extension) {
  file.Seek(extension_index);
  file.Read(extension.bytes());
  file.Close();
}

int ReadLastRead(std::string_view message_base_path, std::uint16_t record_number,
                 LastReadRecord& record) {
  platform::TypedFile file;
  const int error =
      OpenBoardFile<LastReadRecord>(file, std::string(message_base_path) + "LASTREAD.BBS");
  if (error != 0) return error;
  file.Seek(record_number);
  file.Read(record.bytes());
  file.Close();
  return 0;
}

void WriteLastRead(std::string_view message_base_path, std::uint16_t record_number,
                   const LastReadRecord& record) {
  platform::TypedFile file;
  // The file is opened, not created, so LASTREAD.BBS must already exist.
  OpenBoardFileOrEnd<LastReadRecord>(file, std::string(message_base_path) + "LASTREAD.BBS");
  file.Seek(record_number);
  file.Write(record.bytes());
  file.Close();
}

}  // namespace board
