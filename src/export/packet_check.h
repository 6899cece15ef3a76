// The check of a packed packet before it is handed over: the .QWK archive is
// opened and read back as untrusted bytes, and every packet file the export
// wrote must be in it, inflate whole to the size written with a good CRC-32,
// and agree with the others:
// - MESSAGES.DAT a whole number of 128-byte blocks, a header block (a block
//   count, the active mark) where each message's blocks begin, the last
//   message ending with the file;
// - each record of an area's index file pointing at a header block of a
//   message of that area, with the area in its conference byte;
// - each record of PERSONAL.NDX at a header block of a message to the user;
// - CONTROL.DAT, TOREADER.EXT and DOOR.ID as written, and CONTROL.DAT's area
//   lines naming the conference of every area index file.
// A file written empty may be left out of the archive: nothing is lost then.
//
// Memory: the data streams through in pieces; what is kept is one small entry
// per message header and the index files (5 bytes a message), both bounded by
// the message base's own limit of 65,535 headers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace exporter {

// What the export wrote into the packet files.
struct PacketWritten {
  std::uint64_t MessagesSize = 0;                // MESSAGES.DAT, in bytes
  std::array<std::uint32_t, 256> AreaRecords{};  // records of each area's index file
  std::uint32_t PersonalRecords = 0;             // PERSONAL.NDX
  std::string ControlText;                       // CONTROL.DAT
  bool Extended = false;
  std::string ToReaderText;  // TOREADER.EXT, extended packets only
  std::string DoorIdText;    // DOOR.ID, extended packets only
  std::string UserKey;       // the user's name as text::MatchKey gives it
};

// Empty when the packet at qwk_path (a DOS path) holds what was written;
// else a short text naming the first fault found ("002.NDX: CRC wrong").
std::string CheckPacket(std::string_view qwk_path, const PacketWritten& written);

}  // namespace exporter
