#include "import/import_run.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "archiver/archiver_runs.h"
#include "board/msgbase_append.h"
#include "board/posting_journal.h"
#include "board/region_lock.h"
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
  struct Line {
    bool on;
    std::string_view when_on, when_off;
  };
  const Line lines[] = {
      {s.DeleteRepFile, "Deleting .REP file when finished", "Saving .REP file when finished"},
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

// The replies the journal has as posted, looked at under one hold of the
// lock and writing nothing. False when the lock cannot be had or the journal
// holds none.
bool LookAtPostedReplies(board::BoardSession& board, board::PostingJournal& posted) {
  if (!board::LockMessageBase(board)) return false;
  const bool looked = posted.Look(board);
  posted.Close();
  board::UnlockMessageBase(board);
  return looked;
}

// Works out, before anything is posted, what the replies of the file need of
// the base: each one is read and made ready as the posting will, writing and
// showing nothing; with posted, one that journal has as posted (by its
// fingerprint, taken as the posting pass takes it) needs nothing. Where the reader would report
// damage the measuring stops without a word, and the posting pass then
// reports it; a last reply whose blocks run past the file's end counts as the
// longest a reply can be.
PacketNeed MeasureReplies(board::BoardSession& board, const PostingRules& rules,
                          const ReplyFile& file, const ReaderOptions& options,
                          const board::PostingJournal* posted = nullptr) {
  PacketNeed need;
  ReaderState state;
  Reply reply;
  ReplyFingerprints fingerprints;
  const std::uint32_t blocks = file.headers.SizeInRecords();
  while (MoreReplies(state, file.headers)) {
    const std::int64_t header = static_cast<std::int64_t>(state.HeaderRecord) + state.BlockCount;
    qwk::QwkBlock block;
    file.headers.Seek(static_cast<std::uint32_t>(header - 1));
    file.headers.Read(block);
    const std::int16_t count = ParseBlockCount(qwk::QwkHeaderBlock::Decode(block).QwkBlockCount);
    if (count < 1) break;
    ++need.replies;
    if (header - 1 + count > static_cast<std::int64_t>(blocks)) {
      ++need.base.messages;
      need.base.text_records += kMostRecordsOfOneReply;
      break;
    }
    ReadReply(state, file, options, reply);
    if (state.ImportAborted) break;
    const board::ReplyFingerprint fingerprint = fingerprints.Of(state, file.texts);
    if (posted != nullptr && posted->FindPosted(fingerprint)) continue;
    if (PrepareReply(board, rules, reply).outcome != PostOutcome::kPosted) continue;
    ++need.base.messages;
    need.base.text_records += board::TextRecordCount(reply.text.Text());
  }
  return need;
}

void ReportNothingPosted(const std::string& line, const std::string& detail = {}) {
  screen::ConsoleWriteLine("\a" + line);
  if (!detail.empty()) screen::ConsoleWriteLine(detail);
  screen::Pause(kNotPostedPauseMs);
}

// Whether the packet may be posted at all: not more replies than /MAX:
// allows, and room in the base for every one of them. A refusal is shown.
bool PacketFits(const ImportOptions& s, board::BoardSession& board, const PacketNeed& need) {
  if (s.MaxReplies && need.replies > *s.MaxReplies) {
    ReportNothingPosted(s.RepFileName + " holds more than " + std::to_string(*s.MaxReplies) +
                        " replies: no reply posted");
    return false;
  }
  const board::BaseFill fill = board::ReadBaseFill(board);
  if (!board::BaseHolds(fill, need.base)) {
    ReportNothingPosted("Message base too full for " + s.RepFileName + ": no reply posted",
                        BaseFillLine(fill));
    return false;
  }
  return true;
}

// Reads and posts every reply of the file, once the packet is known to fit.
// False when a reply that could be read was left unposted (no such area, not
// the uploader's to post, no room, or the base stayed busy): the packet then
// still holds something the board has not got. A corrupt reply file ends
// the loop as well, but what follows the damage is lost either way, so it
// does not count here.
bool PostAllReplies(const ImportOptions& s, board::BoardSession& board,
                    const board::UserSession* uploader, platform::TypedFile& headers,
                    platform::TypedFile& texts, const std::string& base) {
  const ReaderOptions options = OptionsFrom(s);
  const PostingRules rules{.mark_echo_exported = s.MarkEchoExported, .uploader = uploader};
  const ReplyFile file{headers, texts, base};
  PacketNeed need = MeasureReplies(board, rules, file, options);
  // A packet the base cannot take whole may be one run before, its replies
  // posted in part: measured again without those the journal has as posted.
  // Only then, so that a packet that fits never waits for the lock here.
  if (!board::BaseHolds(board::ReadBaseFill(board), need.base)) {
    board::PostingJournal posted;
    if (LookAtPostedReplies(board, posted))
      need = MeasureReplies(board, rules, file, options, &posted);
  }
  if (!PacketFits(s, board, need)) return false;
  ReaderState state;
  Reply reply;
  bool all_posted = true;
  std::uint32_t passed_over = 0;
  ReplyFingerprints fingerprints;
  while (MoreReplies(state, headers)) {
    ReadReply(state, file, options, reply);
    if (state.ImportAborted) break;
    const PostOutcome outcome = PostReply(board, rules, reply, fingerprints.Of(state, texts));
    if (outcome == PostOutcome::kAlreadyPosted) {
      ++passed_over;
      continue;
    }
    if (outcome != PostOutcome::kPosted) all_posted = false;
    if (outcome == PostOutcome::kBaseBusy || outcome == PostOutcome::kBaseFull ||
        outcome == PostOutcome::kBaseOutOfStep)
      break;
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
                   const board::UserSession* uploader, [[maybe_unused]] report::RunReport& report) {
  ShowSettings(s);
  const std::string base = archiver::PacketBaseName(s.RepFileName);
  const std::string work_dir = WorkDirectoryPath();
  const std::string reply_file = work_dir + "\\" + base + ".MSG";
  if (!PrepareWorkDirectory(work_dir)) {
    ReportUnopenedReplyFile(reply_file);
    return;
  }
  if (!archiver::UnpackReplyPacket(s.RepFileName)) return;

  platform::TypedFile headers(reply_file, qwk::kQwkBlockSize);
  if (headers.Open() != platform::kDosOk) {
    ReportUnopenedReplyFile(reply_file);
    return;
  }
  platform::TypedFile texts(reply_file, qwk::kQwkBlockSize);
  const int code = texts.Open();
  if (code != platform::kDosOk) platform::RunTimeError(code, reply_file, "cannot open the file");

  bool all_posted = false;
  if (!s.UploaderName.empty() && uploader == nullptr) {
    ReportNothingPosted(text::CapitaliseName(s.UploaderName) +
                        " not found in user file: no reply posted");
  } else {
    all_posted = PostAllReplies(s, board, uploader, headers, texts, base);
  }
  headers.Close();
  texts.Close();

  if (s.DeleteRepFile) {
    if (all_posted) {
      EraseOrEnd(s.RepFileName);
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
