#include "import/reply_reader.h"

#include <cstdint>
#include <string>

#include "import/decimal_text.h"
#include "import/long_header_lines.h"
#include "import/reply_trailer.h"
#include "screen/screen.h"
#include "text/text_helpers.h"

namespace importer {
namespace {

constexpr std::string_view kViaLine = "[Via DeskMail v3.0]";
constexpr std::string_view kOwnTearLine = "--- DeskMail";
constexpr char kLineEnd = '\xE3';
// Text blocks read ahead for the lines of a whole subject or addressee: room
// for both, each with a value of up to 255 characters.
constexpr int kLongHeaderBlocks = 5;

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

// What takes the place of the closing trailer that /S strips: a line end
// (none when the trailer was the whole text), the via line unless /NOVIA,
// and the program's own tear line.
std::string OwnTrailer(bool no_via_line, bool after_text) {
  std::string trailer;
  if (after_text) trailer += kLineEnd;
  if (!no_via_line) trailer += std::string(kViaLine) + kLineEnd;
  trailer += std::string(kOwnTearLine) + kLineEnd;
  return trailer;
}

// Reads the text blocks of the reply whose header is at state.HeaderRecord.
// False when a block could not be read.
//
// The lines of the text are judged on the QWK text itself, before anything
// in it is replaced: a tagline marked with a high character is still one
// under /H. Without /S the text is translated block by block and nothing is
// read past the point where it is cut as too long; with /S the whole text
// is read first, since its closing trailer is known only at its end.
bool ReadTextBlocks(const ReaderState& state, const ReplyFile& file,
                    const qwk::QwkHeaderBlock& header, const ReaderOptions& options, Reply& out) {
  file.texts.Seek(static_cast<std::uint32_t>(state.HeaderRecord));  // block HeaderRecord + 1
  ChunkFiller filler(out.text, options.strip);
  std::string qwk_text;
  const int text_blocks = state.BlockCount - 1;
  // The first blocks hold any lines with a whole subject or addressee: read
  // ahead, they are judged and taken out before the text goes on.
  int read = 0;
  for (; read < text_blocks && read < kLongHeaderBlocks; ++read) {
    qwk::QwkBlock block;
    if (!ReadNextBlock(file.texts, block)) return false;
    qwk_text.append(reinterpret_cast<const char*>(block.data()), block.size());
  }
  const LongHeaderLines lines = TakeLongHeaderLines(qwk_text, header);
  out.WholeSubject = lines.subject;
  out.WholeTo = lines.to;
  qwk_text.erase(0, lines.length);
  bool cut = !options.strip_tear_lines && !filler.Add(qwk_text);
  for (; read < text_blocks && !cut; ++read) {
    qwk::QwkBlock block;
    if (!ReadNextBlock(file.texts, block)) return false;
    const std::string_view characters(reinterpret_cast<const char*>(block.data()), block.size());
    qwk_text += characters;
    if (!options.strip_tear_lines && !filler.Add(characters)) cut = true;
  }
  if (options.strip_tear_lines) {
    const ClosingTrailer trailer = FindClosingTrailer(qwk_text);
    if (trailer.found) {
      qwk_text.resize(trailer.start);
      qwk_text += OwnTrailer(options.no_via_line, trailer.start > 0);
    }
    cut = !filler.Add(qwk_text);
  }
  out.TextCut = filler.WasCut();
  // A text cut as too long has lost its last lines with the rest.
  if (!cut) {
    out.TearLineSeen = FindClosingTrailer(qwk_text).found;
    out.ClosingOriginAddress = ClosingOriginAddress(qwk_text);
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
  out.ClosingOriginAddress.clear();
  out.WholeSubject.clear();
  out.WholeTo.clear();
  out.TextCut = false;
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
  if (!ReadTextBlocks(state, file, header, options, out)) ReportUnreadable(state, file);
}

}  // namespace importer
