#include "import/import_run.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "archiver/archiver_runs.h"
#include "board/msgbase_append.h"
#include "board/posting_journal.h"
#include "board/region_lock.h"
#include "import/refusal_words.h"
#include "import/reply_check.h"
#include "import/reply_entry.h"
#include "import/reply_posting.h"
#include "import/reply_reader.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/run_error.h"
#include "platform/typed_file.h"
#include "qwk/qwk_header_block.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace importer {
namespace {

using screen::WindowId;

constexpr std::string_view kWorkDirectory = "DM.WRK";
constexpr std::uint8_t kAttrPacketLine = 0x1B;
constexpr std::uint32_t kOpenFailurePauseMs = 3000;
constexpr std::uint32_t kPacketKeptPauseMs = 2500;

void ShowSettings(const ImportOptions& s) {
  screen::WriteCentred(WindowId::kBanner, 1, kAttrPacketLine,
                       "Processing reply packet " + s.RepFileName);
  // A check-only run keeps the packet whatever /K says.
  const bool delete_rep_file = s.DeleteRepFile && !s.CheckOnly;
  struct Line {
    bool on;
    std::string_view when_on, when_off;
  };
  const Line lines[] = {
      {delete_rep_file, "Deleting .REP file when finished", "Saving .REP file when finished"},
      {s.StripLowAscii, "Stripping Low ASCII characters", "Leaving Low ASCII characters"},
      {s.StripHighAscii, "Stripping High ASCII characters", "Leaving High ASCII characters"},
      {s.StripTearLines, "Stripping Tear/Taglines", "Leaving Tear/Taglines"},
      {s.MarkEchoExported, "Marking Echomail as Exported", "Not Marking Echomail as Exported"},
  };
  int row = 2;
  for (const Line& line : lines) {
    screen::WriteCentred(WindowId::kBanner, row++, screen::kAttrTitleLine,
                         line.on ? line.when_on : line.when_off);
  }
  if (s.CheckOnly) {
    screen::WriteCentred(WindowId::kBanner, row, kAttrPacketLine,
                         "Check only: nothing is posted, the packet is kept");
  }
}

void EraseOrEnd(const std::string& dos_path) {
  const int code = platform::EraseFile(dos_path);
  if (code != platform::kDosOk) platform::RunTimeError(code, dos_path, "cannot erase the file");
}

void RemoveDirectoryOrEnd(std::string_view dos_path) {
  const int code = platform::RemoveDirectory(dos_path);
  if (code != platform::kDosOk)
    platform::RunTimeError(code, dos_path, "cannot remove the directory");
}

// Erases a file directly inside the work directory, through the directory
// itself: a link put in the directory's place cannot send the erase
// elsewhere.
void EraseInWorkDirectoryOrEnd(const std::string& work_dir, const std::string& name) {
  const int code = platform::EraseFileInDirectory(work_dir, name);
  if (code != platform::kDosOk)
    platform::RunTimeError(code, work_dir + "\\" + name, "cannot erase the file");
}

// Erases what an archiver or an earlier run leaves in the work directory:
// reply files, and hidden files (an unpacker's temporary file when it was
// killed). Any other file is someone's own and stays.
void EmptyWorkDirectoryOrEnd(const std::string& work_dir) {
  const int code = platform::EraseFilesInDirectory(work_dir, [](std::string_view name) {
    return name.starts_with('.') || platform::WildcardMatch("*.MSG", name);
  });
  if (code != platform::kDosOk) platform::RunTimeError(code, work_dir, "cannot erase the files");
}

// A work directory left by an earlier run is emptied of its plain files and
// removed; one that holds anything else ends the program there. False when
// no work directory could be made, or the name is held by anything but a
// plain directory (a plain file, a link to a directory, ...), which is then
// left as it is: the archiver would take DM.WRK for a file name and unpack
// into the current directory, over a file of the reply file's name, or
// unpack through the link; emptying it would erase the files of the
// directory a link points at.
bool PrepareWorkDirectory(const std::string& work_dir) {
  switch (platform::EntryKindOf(work_dir)) {
    case platform::EntryKind::kNone:
      break;
    case platform::EntryKind::kDirectory:
      EmptyWorkDirectoryOrEnd(work_dir);
      RemoveDirectoryOrEnd(work_dir);
      break;
    default:
      return false;
  }
  platform::MakeDirectory(kWorkDirectory);
  return platform::EntryKindOf(work_dir) == platform::EntryKind::kDirectory;
}

void ReportUnopenedReplyFile(const std::string& reply_file) {
  screen::Beep();
  screen::WriteCentred(WindowId::kBanner, 2, screen::kAttrError, "Could not open " + reply_file);
  screen::Pause(kOpenFailurePauseMs);
}

ReaderOptions OptionsFrom(const ImportOptions& s) {
  return {.strip = {.strip_low = s.StripLowAscii, .strip_high = s.StripHighAscii},
          .strip_tear_lines = s.StripTearLines,
          .no_via_line = s.NoViaLine};
}

// The most text records one reply can take: its text is at most 100 chunks
// of 80 characters.
const std::uint32_t kMostRecordsOfOneReply =
    board::TextRecordCount(std::string(static_cast<std::size_t>(kMaxChunks) * kChunkRoom, ' '));

// The fingerprint of the reply last read: its header block and text blocks
// as they stand in the reply file, so that the same reply sent again is
// known and two different ones never are taken for each other. A reply the
// packet holds more than once, byte for byte, is a reply written twice: the
// second and later copies are told apart by their count among the copies,
// which sending the packet again repeats.
class ReplyFingerprints {
 public:
  board::ReplyFingerprint Of(const ReaderState& state, platform::TypedFile& blocks) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.BlockCount) *
                                    qwk::kQwkBlockSize);
    blocks.Seek(static_cast<std::uint32_t>(state.HeaderRecord - 1));
    blocks.ReadRecords(bytes);
    const board::ReplyFingerprint plain = board::FingerprintOf(bytes);
    const std::uint32_t copy = ++copies_[{plain.low, plain.high}];
    if (copy == 1) return plain;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(copy >> (8 * i)));
    return board::FingerprintOf(bytes);
  }

 private:
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> copies_;
};

struct PacketNeed {
  std::uint32_t replies = 0;  // every reply in the file, posted or not
  board::BaseNeed base;       // of the replies that would be posted, less those posted before
};

// Called for each reply the quiet walk finds: made ready (prepared), or null
// where the reader would report damage, which ends the walk; past_end: the
// damage is blocks that run past the file's end.
using QuietStep = std::function<void(std::uint32_t block, const Reply& reply,
                                     const PreparedReply* prepared, bool past_end)>;

// Reads the replies of the file after the one `state` stands at, and makes
// each ready as the posting will, writing and showing nothing: where the
// reader would report damage, it is seen before anything is read of it.
// With posted, a reply that journal has as posted (by its fingerprint, taken
// as the posting pass takes it) is passed over without a step.
void WalkRepliesQuietly(board::BoardSession& board, const PostingRules& rules,
                        const ReplyFile& file, const ReaderOptions& options, ReaderState state,
                        const QuietStep& step, const board::PostingJournal* posted = nullptr) {
  Reply reply;
  ReplyFingerprints fingerprints;
  const std::uint32_t blocks = file.headers.SizeInRecords();
  while (MoreReplies(state, file.headers)) {
    const std::int64_t header = static_cast<std::int64_t>(state.HeaderRecord) + state.BlockCount;
    file.headers.Seek(static_cast<std::uint32_t>(header - 1));
    file.headers.Read(reply.header_block);
    const std::int16_t count =
        ParseBlockCount(qwk::QwkHeaderBlock::Decode(reply.header_block).QwkBlockCount);
    const auto block = static_cast<std::uint32_t>(header);
    if (count < 1 || header - 1 + count > static_cast<std::int64_t>(blocks)) {
      step(block, reply, nullptr, count >= 1);
      return;
    }
    ReadReply(state, file, options, reply);
    if (state.ImportAborted) return;
    if (posted != nullptr && posted->FindPosted(fingerprints.Of(state, file.texts))) continue;
    const PreparedReply prepared = PrepareReply(board, rules, reply);
    step(block, reply, &prepared, false);
  }
}

// Works out, before anything is posted, what the replies of the file need of
// the base; with posted, less what the replies that journal has as posted
// would need. Where the reader would report damage the measuring stops
// without a word, and the posting pass then reports it; a last reply whose
// blocks run past the file's end counts as the longest a reply can be.
PacketNeed MeasureReplies(board::BoardSession& board, const PostingRules& rules,
                          const ReplyFile& file, const ReaderOptions& options,
                          const board::PostingJournal* posted = nullptr) {
  PacketNeed need;
  WalkRepliesQuietly(
      board, rules, file, options, {},
      [&](std::uint32_t, const Reply& reply, const PreparedReply* prepared, bool past_end) {
        if (prepared == nullptr && !past_end) return;
        ++need.replies;
        if (prepared == nullptr) {
          ++need.base.messages;
          need.base.text_records += kMostRecordsOfOneReply;
        } else if (prepared->outcome == PostOutcome::kPosted) {
          ++need.base.messages;
          need.base.text_records += board::TextRecordCount(reply.text.Text());
        }
      },
      posted);
  return need;
}

// The replies the journal has as posted, writing nothing: looked at under one
// hold of the lock, or without it in a check-only run, which takes none.
// False when the lock cannot be had.
bool LookAtPostedReplies(const ImportOptions& s, board::BoardSession& board,
                         board::PostingJournal& posted) {
  if (s.CheckOnly) {
    posted.Look(board);
    return true;
  }
  if (!board::LockMessageBase(board)) return false;
  posted.Look(board);
  board::UnlockMessageBase(board);
  return true;
}

// What the packet needs of the base. A packet the base cannot take whole may
// be one run before, its replies posted in part: it is measured again
// without those the journal has as posted. Only then, so that a packet that
// fits never waits for the lock here.
PacketNeed PacketNeedOf(const ImportOptions& s, board::BoardSession& board,
                        const PostingRules& rules, const ReplyFile& file,
                        const ReaderOptions& options) {
  const PacketNeed need = MeasureReplies(board, rules, file, options);
  if (board::BaseHolds(board::ReadBaseFill(board), need.base)) return need;
  board::PostingJournal posted;
  if (!LookAtPostedReplies(s, board, posted)) return need;
  return MeasureReplies(board, rules, file, options, &posted);
}

// Enters a reply in the report as soon as it is judged, and what it says of
// the run's end with it, so that a run ended early reports what it did: the
// base busy (worth trying again later) over damage in the reply file.
void Enter(report::RunReport& report, report::ReplyReported entry) {
  if (entry.Reason == refusal::kBaseBusy) {
    report.Outcome = report::RunOutcome::kBaseBusy;
  } else if (entry.Verdict == report::ReplyVerdict::kCorrupt &&
             report.Outcome != report::RunOutcome::kBaseBusy) {
    report.Outcome = report::RunOutcome::kCorruptPacket;
  }
  report.Import.Replies.push_back(std::move(entry));
}

// Enters the replies after the one `state` stands at in the report as not
// posted, for `reason` (refusal_words.h): a reply for no area as that, one
// refused on its own as that, and the damage that ends the file as corrupt.
void ReportUnposted(board::BoardSession& board, const PostingRules& rules, const ReplyFile& file,
                    const ReaderOptions& options, const ReaderState& state, std::string_view reason,
                    report::RunReport& report) {
  WalkRepliesQuietly(
      board, rules, file, options, state,
      [&](std::uint32_t block, const Reply& reply, const PreparedReply* prepared, bool) {
        report::ReplyReported entry = ReplyEntry(block, reply, prepared);
        if (prepared == nullptr) {
          entry.Verdict = report::ReplyVerdict::kCorrupt;
        } else if (prepared->outcome == PostOutcome::kPosted) {
          entry.Verdict = report::ReplyVerdict::kRefused;
          entry.Reason = reason;
        } else {
          SetVerdict(entry, prepared->outcome, {.prepared = *prepared}, false);
        }
        Enter(report, std::move(entry));
      });
}

void ReportNothingPosted(const std::string& line, const std::string& detail = {}) {
  screen::ConsoleWriteLine("\a" + line);
  if (!detail.empty()) screen::ConsoleWriteLine(detail);
  screen::Pause(kNotPostedPauseMs);
}

// Why the packet may not be posted at all (refusal_words.h), shown; empty
// when it may: not more replies than /MAX: allows, and room in the base for
// every one of them.
std::string_view PacketRefusal(const ImportOptions& s, board::BoardSession& board,
                               const PacketNeed& need) {
  if (s.MaxReplies && need.replies > *s.MaxReplies) {
    ReportNothingPosted(s.RepFileName + " holds more than " + std::to_string(*s.MaxReplies) +
                        " replies: no reply posted");
    return refusal::kMaxReplies;
  }
  const board::BaseFill fill = board::ReadBaseFill(board);
  if (!board::BaseHolds(fill, need.base)) {
    ReportNothingPosted("Message base too full for " + s.RepFileName + ": no reply posted",
                        BaseFillLine(fill));
    return refusal::kNoRoom;
  }
  return {};
}

// Reads and posts every reply of the file, once the packet is known to fit;
// with /V judges each one instead, posting nothing. Each reply goes into the
// report as it is done, and the replies a stop leaves unread after it.
// False when a reply that could be read was left unposted (no such area, not
// the uploader's to post, no room, or the base stayed busy): the packet then
// still holds something the board has not got. A corrupt reply file ends
// the loop as well, but what follows the damage is lost either way, so it
// does not count here.
bool PostAllReplies(const ImportOptions& s, board::BoardSession& board,
                    const board::UserSession* uploader, const ReplyFile& file,
                    report::RunReport& report) {
  const ReaderOptions options = OptionsFrom(s);
  const PostingRules rules{.mark_echo_exported = s.MarkEchoExported, .uploader = uploader};
  if (const std::string_view refusal =
          PacketRefusal(s, board, PacketNeedOf(s, board, rules, file, options));
      !refusal.empty()) {
    ReportUnposted(board, rules, file, options, {}, refusal, report);
    return false;
  }
  std::optional<CheckedBase> checked;
  if (s.CheckOnly) LookAtBase(board, checked.emplace());
  ReaderState state;
  Reply reply;
  bool all_posted = true;
  std::uint32_t passed_over = 0;
  ReplyFingerprints fingerprints;
  while (MoreReplies(state, file.headers)) {
    ReadReply(state, file, options, reply);
    const auto block = static_cast<std::uint32_t>(state.HeaderRecord);
    if (state.ImportAborted) {
      report::ReplyReported entry = ReplyEntry(block, reply, nullptr);
      entry.Verdict = report::ReplyVerdict::kCorrupt;
      Enter(report, std::move(entry));
      break;
    }
    const board::ReplyFingerprint fingerprint = fingerprints.Of(state, file.texts);
    PostingResult result;
    const PostOutcome outcome = checked
                                    ? CheckReply(board, rules, reply, fingerprint, *checked, result)
                                    : PostReply(board, rules, reply, fingerprint, &result);
    report::ReplyReported entry = ReplyEntry(block, reply, &result.prepared);
    SetVerdict(entry, outcome, result, reply.TextCut);
    Enter(report, std::move(entry));
    if (outcome == PostOutcome::kAlreadyPosted) {
      ++passed_over;
      continue;
    }
    if (outcome != PostOutcome::kPosted) all_posted = false;
    if (const std::string_view stop = StopReason(outcome); !stop.empty()) {
      ReportUnposted(board, rules, file, options, state, stop, report);
      break;
    }
  }
  if (passed_over > 0) {
    screen::ConsoleWriteLine(std::to_string(passed_over) +
                             (passed_over == 1 ? " reply was" : " replies were") +
                             " posted before: passed over");
  }
  return all_posted;
}

}  // namespace

std::string WorkDirectoryPath() {
  return platform::JoinDosPath(platform::CurrentDirectory(), kWorkDirectory);
}

void ImportReplies(const ImportOptions& s, board::BoardSession& board,
                   const board::UserSession* uploader, report::RunReport& report) {
  report.Import.PacketPath = s.RepFileName;
  ShowSettings(s);
  const std::string base = archiver::PacketBaseName(s.RepFileName);
  const std::string work_dir = WorkDirectoryPath();
  const std::string reply_file = work_dir + "\\" + base + ".MSG";
  // A packet that cannot be unpacked, or whose reply file cannot be opened,
  // is reported as corrupt: nothing of it could be read.
  if (!PrepareWorkDirectory(work_dir)) {
    report.Outcome = report::RunOutcome::kCorruptPacket;
    ReportUnopenedReplyFile(reply_file);
    return;
  }
  if (!archiver::UnpackReplyPacket(s.RepFileName)) {
    report.Outcome = report::RunOutcome::kCorruptPacket;
    return;
  }

  platform::TypedFile headers(reply_file, qwk::kQwkBlockSize);
  if (headers.Open() != platform::kDosOk) {
    report.Outcome = report::RunOutcome::kCorruptPacket;
    ReportUnopenedReplyFile(reply_file);
    return;
  }
  platform::TypedFile texts(reply_file, qwk::kQwkBlockSize);
  const int code = texts.Open();
  if (code != platform::kDosOk) platform::RunTimeError(code, reply_file, "cannot open the file");
  const ReplyFile file{headers, texts, base};

  bool all_posted = false;
  if (!s.UploaderName.empty() && uploader == nullptr) {
    ReportNothingPosted(text::CapitaliseName(s.UploaderName) +
                        " not found in user file: no reply posted");
    ReportUnposted(board, {.mark_echo_exported = s.MarkEchoExported}, file, OptionsFrom(s), {},
                   refusal::kUploaderNotFound, report);
  } else {
    all_posted = PostAllReplies(s, board, uploader, file, report);
  }
  headers.Close();
  texts.Close();

  if (s.DeleteRepFile && !s.CheckOnly) {
    if (all_posted) {
      EraseOrEnd(s.RepFileName);
      report.Import.PacketErased = true;
    } else {
      screen::ConsoleWriteLine("\a" + s.RepFileName + " kept: not every reply in it was posted");
      screen::Pause(kPacketKeptPauseMs);
    }
  }
  EraseInWorkDirectoryOrEnd(work_dir, base + ".MSG");
  EmptyWorkDirectoryOrEnd(work_dir);
  RemoveDirectoryOrEnd(kWorkDirectory);
}

}  // namespace importer
