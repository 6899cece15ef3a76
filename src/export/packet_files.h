// The names of a packet's own files in the target directory: MESSAGES.DAT,
// the area index files 001.NDX to 200.NDX, PERSONAL.NDX and CONTROL.DAT,
// and in an extended packet TOREADER.EXT and DOOR.ID too. Names are looked
// up case-blind, so any case of them is one of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exporter {

// The two files only an extended packet holds.
inline constexpr std::string_view kToReaderFileName = "TOREADER.EXT";
inline constexpr std::string_view kDoorIdFileName = "DOOR.ID";

// An area index file's name, 001.NDX to 200.NDX, in any case.
bool IsAreaIndexName(std::string_view name);
// Any of the file names of a packet, plain or extended, in any case.
bool IsPacketFileName(std::string_view name, bool extended_packet);

// The entries of the target directory (a DOS path, empty for the current
// one) that bear a packet file's name but are no plain files: links, dangling
// or not, directories, devices. Writing the packet would go through them or
// fail on them, so the export builds no packet while there is one.
std::vector<std::string> EntriesInPacketFilesPlace(std::string_view target_dir,
                                                   bool extended_packet);

}  // namespace exporter
