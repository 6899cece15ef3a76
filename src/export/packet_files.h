// The names of a packet's own files in the target directory: MESSAGES.DAT,
// the area index files 001.NDX to 200.NDX, PERSONAL.NDX and CONTROL.DAT.
// Names are looked up case-blind, so any case of them is one of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exporter {

// An area index file's name, 001.NDX to 200.NDX, in any case.
bool IsAreaIndexName(std::string_view name);
// Any of the packet's file names, in any case.
bool IsPacketFileName(std::string_view name);

// The entries of the target directory (a DOS path, empty for the current
// one) that bear a packet file's name but are no plain files: links, dangling
// or not, directories, devices. Writing the packet would go through them or
// fail on them, so the export builds no packet while there is one.
std::vector<std::string> EntriesInPacketFilesPlace(std::string_view target_dir);

}  // namespace exporter
