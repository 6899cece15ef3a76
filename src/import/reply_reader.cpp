#include "import/reply_reader.h"

#include <cstdint>
#include <string>

#include "import/decimal_text.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace importer {
namespace {

using qwk::kQwkBlockSize;

constexpr std::string_view kTearLine = "\xE3---\xE3";
constexpr std::string_view kOriginStart = "\xE3 * Origin";
constexpr std::string_view kViaLine = "[Via DeskMail v3.0]";
constexpr std::string_view kOwnTearLine = "--- DeskMail";
constexpr char kLineEnd = '\xE3';

void ReportUnreadable(ReaderState& state, const ReplyFile& file) {
  screen::ConsoleWriteLine("\aError reading " + std::string(file.base_name) +
                           ".MSG - Packet is corrupt");
  screen::Pause(kCorruptPauseMs);
  state.ImportAborted = true;
}

void ReportCorrupt(ReaderState& state, const ReplyFile& file) {
  screen::ConsoleWriteLine(
      std::string("\a").append(file.base_name).append(".MSG is corrupt - processing aborted"));
  screen::Pause(kCorruptPauseMs);
  state.ImportAborted = true;
}

// Reads the next block of the handle; false at the end of the file, where a
// DOS read would have failed (a partial block counts as the end).
bool ReadNextBlock(platform::TypedFile& file, qwk::QwkBlock& block) {
  if (file.Eof()) return false;
  file.Read(block);
  return true;
}

// What takes the place of a tear line and everything after it.
std::string OwnTrailer(bool no_via_line) {
  std::string trailer(1, kLineEnd);
  if (!no_via_line) trailer += std::string(kViaLine) + kLineEnd;
  trailer += std::string(kOwnTearLine) + kLineEnd;
  return trailer;
}

// Reads the text blocks of the reply whose header is at state.HeaderRecord.
// False when a block could not be read.
bool ReadTextBlocks(const ReaderState& state, const ReplyFile& file, const ReaderOptions& options,
                    Reply& out) {
  file.texts.Seek(static_cast<std::uint32_t>(state.HeaderRecord));  // block HeaderRecord + 1
  ChunkFiller filler(out.text, options.strip);
  // The window over the end of the previous block and the start of this one
  // finds a tear line or origin line that spans a block boundary.
  std::string previous(kQwkBlockSize, ' ');
  for (int i = 1; i < state.BlockCount; ++i) {
    qwk::QwkBlock block;
    if (!ReadNextBlock(file.texts, block)) return false;
    std::string current(block.begin(), block.end());
    const std::string window = previous + current.substr(0, kQwkBlockSize - 1);
    bool last_block = false;
    const std::size_t tear = window.find(kTearLine);
    if (tear != std::string::npos) {
      out.TearLineSeen = true;
      if (options.strip_tear_lines) {
        last_block = true;
        // A tear line that begins in the previous block leaves this one whole.
        if (tear >= kQwkBlockSize) {
          current.resize(tear - kQwkBlockSize);
          current += OwnTrailer(options.no_via_line);
        }
      }
    }
    if (!last_block) {
      if (!options.strip_tear_lines && window.find(kOriginStart) != std::string::npos)
        out.OriginSeen = true;
      previous = current;
    }
    if (!filler.Add(current)) {
      // Cut as too long: whatever tear line was seen is gone with the rest.
      out.TearLineSeen = false;
      break;
    }
    if (last_block) break;
  }
  FinishText(out.text);
  return true;
}

}  // namespace

bool MoreReplies(const ReaderState& state, platform::TypedFile& headers) {
  const std::int64_t next = static_cast<std::int64_t>(state.HeaderRecord) + state.BlockCount;
  return next < static_cast<std::int64_t>(headers.SizeInRecords());
}

std::int16_t ParseBlockCount(std::string_view field) {
  const std::optional<std::int64_t> value = ParseDecimal(text::TrimBlanks(field));
  if (!value || *value < INT16_MIN || *value > INT16_MAX) return 0;
  return static_cast<std::int16_t>(*value);
}

void ReadReply(ReaderState& state, const ReplyFile& file, const ReaderOptions& options,
               Reply& out) {
  out.TearLineSeen = false;
  state.HeaderRecord += state.BlockCount;
  file.headers.Seek(static_cast<std::uint32_t>(state.HeaderRecord - 1));
  if (!ReadNextBlock(file.headers, out.header_block)) {
    ReportUnreadable(state, file);
    return;
  }
  const qwk::QwkHeaderBlock header = qwk::QwkHeaderBlock::Decode(out.header_block);
  state.BlockCount = ParseBlockCount(header.QwkBlockCount);
  if (state.BlockCount < 1) {
    ReportCorrupt(state, file);
    return;
  }
  out.text.Clear();
  out.OriginSeen = false;
  if (!ReadTextBlocks(state, file, options, out)) ReportUnreadable(state, file);
}

}  // namespace importer
