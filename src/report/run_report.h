// What one run did, gathered while it runs and written at its end as the run
// report (DESKMAIL_REPORT). The entry owns one; the export and the import fill
// in their parts as they go, so that a run ended early (a run-time error, an
// interrupt) still reports what happened up to then. Texts are held as the
// board holds them (code page 437); the writer converts them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace report {

// The run's end in one machine word (see docs/run-report.md).
enum class RunOutcome {
  kOk,
  kNothingNew,
  kUserNotFound,
  kArchiverFailed,
  kPacketCheckFailed,
  kCorruptPacket,
  kBaseBusy,
  kRuntimeError,
  kInterrupted,
  kSetUpFailed,  // RA not set, a board file or the reply packet not to be found
  kUsage,        // no command words: the usage screen was shown
};

struct AreaExported {
  int Conference = 0;  // the conference number in the packet
  std::string Area;    // the area's name on the board
  std::uint32_t Messages = 0;
};

struct PointerMoved {
  int Area = 0;  // the board's area number
  std::uint32_t Old = 0;
  std::uint32_t New = 0;
};

struct ExportReport {
  std::string PacketPath;  // the .QWK made, as a DOS path
  std::uint64_t PacketSize = 0;
  std::uint32_t PacketCrc32 = 0;
  bool PacketMade = false;  // a packet was packed (path, size and CRC-32 hold)
  std::vector<AreaExported> Areas;
  std::vector<PointerMoved> Pointers;
  std::vector<std::uint32_t> ReceivedMarks;  // message numbers marked received
};

enum class ReplyVerdict { kPosted, kAlreadyPosted, kRefused, kNoArea, kCorrupt };

struct ReplyReported {
  std::uint32_t Block = 0;  // the reply's header block in the reply file
  int Conference = 0;
  std::string Area;  // the board's area name, empty when none
  std::string To;
  std::string From;  // as posted (or as it would be posted)
  std::string Subject;
  ReplyVerdict Verdict = ReplyVerdict::kPosted;
  std::uint32_t MessageNumber = 0;  // posted and already-posted: the number it has
  bool TextCut = false;             // posted: the text was cut as too long
  std::string Reason;               // refused: a short machine word
};

struct ImportReport {
  std::string PacketPath;  // the .REP as named
  std::vector<ReplyReported> Replies;
  bool PacketErased = false;
};

struct RunReport {
  bool ImportMode = false;
  bool CheckOnly = false;  // /V
  std::string StartTime;   // ISO 8601, local time
  std::string User;        // the user of the export, the uploader of an import
  std::string BoardName;
  RunOutcome Outcome = RunOutcome::kOk;
  std::optional<int> RunTimeErrorCode;
  std::string RunTimeErrorFile;
  std::string MissingFile;  // kSetUpFailed: the file that could not be opened, as named
  ExportReport Export;
  ImportReport Import;
};

}  // namespace report
