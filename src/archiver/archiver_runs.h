// The two archiver runs: packing the export's packet files into the .QWK
// archive, and taking the reply file out of a .REP packet. Each shows the
// archiver's output inside the compression window and reports a failed run
// there; a target directory that the archiver cannot be run in ends the
// program as a run-time error.
#pragma once

#include <string>
#include <string_view>

namespace archiver {

// Packs MESSAGES.DAT, the index files and CONTROL.DAT in target_dir (empty,
// or ending in a backslash) into PACKET_NAME.QWK, the archiver running in
// target_dir; with extended_packet TOREADER.EXT and DOOR.ID as well. ra_value
// (RA as the environment holds it) ends its command line. True when the
// archiver was run and ended with exit code 0; a failure is reported in the
// compression window.
bool PackQwkPacket(std::string_view target_dir, std::string_view packet_name,
                   std::string_view ra_value, bool extended_packet = false);

// Takes the reply file BASE.MSG out of the packet rep_file_name into the work
// directory DM.WRK under the current directory. False when the archiver could
// not be run or failed: the import reads no reply.
bool UnpackReplyPacket(std::string_view rep_file_name);

// A reply packet's base name: the part after the last backslash or colon,
// cut before its first full stop.
std::string PacketBaseName(std::string_view rep_file_name);

}  // namespace archiver
