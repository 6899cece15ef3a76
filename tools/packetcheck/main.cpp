// deskmail-packetcheck [--time] DIR PACKET USERNAME...
// Runs the export's check of a packed packet on PACKET, taking what was
// written from the packet files an export left in DIR (one run without an
// archiver leaves them): MESSAGES.DAT's size, the records of each area's
// index file and PERSONAL.NDX, CONTROL.DAT's text. USERNAME is the user's
// name as the board holds it. Prints the fault and exits 1, or exits 0 when
// the packet holds what was written. With --time it prints how long the
// check took in microseconds, start-up and reading DIR left out: what the
// check adds to an export. The benchmark times it so.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "export/index_files.h"
#include "export/packet_check.h"
#include "text/text_helpers.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Records(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<std::uint32_t>(size / 5);
}

}  // namespace

int main(int argc, char** argv) {
  const bool timed = argc > 1 && std::string(argv[1]) == "--time";
  if (timed) {
    --argc;
    ++argv;
  }
  if (argc < 4) {
    std::fputs("usage: deskmail-packetcheck [--time] DIR PACKET USERNAME...\n", stderr);
    return 2;
  }
  const fs::path dir = argv[1];
  std::string user = argv[3];
  for (int i = 4; i < argc; ++i) user += std::string(" ") + argv[i];

  exporter::PacketWritten written;
  written.MessagesSize = fs::file_size(dir / "MESSAGES.DAT");
  for (int area = 0; area < 256; ++area) {
    written.AreaRecords[static_cast<std::size_t>(area)] =
        Records(dir / exporter::AreaIndexName(static_cast<std::uint8_t>(area)));
  }
  written.PersonalRecords = Records(dir / "PERSONAL.NDX");
  written.ControlText = FileText(dir / "CONTROL.DAT");
  written.UserKey = text::MatchKey(user);
  const auto start = std::chrono::steady_clock::now();
  const std::string fault = exporter::CheckPacket(argv[2], written);
  const auto took = std::chrono::steady_clock::now() - start;
  if (timed) {
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
  }
  if (fault.empty()) return 0;
  std::printf("%s\n", fault.c_str());
  return 1;
}
