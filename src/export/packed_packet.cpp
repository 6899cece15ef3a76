/*
 * Checks a finished packet against what the export's writers say they wrote. The expected sizes,
 * record counts and texts are gathered from the writers into a PacketWritten, CheckPacket compares
 * the archive with it, and a fault leads to the packet being renamed and the run's outcome
 * changed. The writers must have ended before this, as their totals are taken as final.
 */
#include "export/packed_packet.h"

#include <string>

#include "export/packet_check.h"
#include "export/qwke_files.h"
#include "platform/files.h"
#include "platform/run_error.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace exporter {
namespace {

constexpr std::uint32_t kCheckFailedPauseMs = 2500;

PacketWritten WhatWasWritten(const ExportOptions& o, const ControlFileInputs& control,
                             const MessagesFile& messages, const IndexFiles& indexes) {
  PacketWritten w;
  // The added 1 is the producer block, which BlocksWritten leaves out: 5 blocks give 768 bytes.
  // Widening first keeps the product from wrapping at 32 bits.
  w.MessagesSize = (std::uint64_t{messages.BlocksWritten()} + 1) * qwk::kQwkBlockSize;
  for (std::size_t area = 0; area < w.AreaRecords.size(); ++area)
    w.AreaRecords[area] = indexes.RecordsWritten(static_cast<std::uint8_t>(area));
  w.PersonalRecords = indexes.PersonalRecords();
  // The same text again, without the refusal lines the writing showed.
  w.ControlText = ControlFileText(control, [](std::string_view) {});
  w.Extended = o.ExtendedPacket;
  if (w.Extended) {
    w.ToReaderText = ToReaderText(control.areas, control.user);
    w.DoorIdText = DoorIdText();
  }
  w.UserKey = text::MatchKey(control.user.UserName());
  return w;
}

}  // namespace

std::string FreeSetAsideName(const std::string& base) {
  if (!platform::EntryExists(base + ".BAD")) return base + ".BAD";
  for (int i = 1; i <= 99; ++i) {
    // The zero keeps the extension at three characters: 7 gives .B07, 10 gives .B10.
    const std::string candidate = base + (i < 10 ? ".B0" : ".B") + std::to_string(i);
    if (!platform::EntryExists(candidate)) return candidate;
  }
  return {};
}

void CheckPackedPacket(const ExportOptions& o, const ControlFileInputs& control,
                       const MessagesFile& messages, const IndexFiles& indexes,
                       report::RunReport& report) {
  const std::string base = o.TargetDir + o.PacketName;
  const std::string packet = base + ".QWK";
  const std::string fault = CheckPacket(packet, WhatWasWritten(o, control, messages, indexes));
  if (fault.empty()) return;
  // Set before the renaming, so the outcome holds even when no free name is found and the packet
  // stays as .QWK.
  report.Outcome = report::RunOutcome::kPacketCheckFailed;
  // The fault names packet files, never bytes from them: plain text.
  screen::ConsoleWriteLine("\aPacket check failed: " + fault);
  const std::string aside = FreeSetAsideName(base);
  if (aside.empty()) {
    screen::ConsoleWriteLine(packet + " kept: .BAD and .B01 to .B99 all taken");
  } else {
    const int code = platform::RenameFile(packet, aside);
    if (code != 0) platform::RunTimeError(code, packet, "rename to " + aside);
    report.Export.PacketPath = aside;  // where the packet now lies
    screen::ConsoleWriteLine(packet + " kept as " + aside + ", not to be sent");
  }
  screen::Pause(kCheckFailedPauseMs);
}

}  // namespace exporter
