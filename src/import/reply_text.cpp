#include "import/reply_text.h"

#include <algorithm>

#include "qwk/qwk_header_block.h"

namespace importer {
namespace {

using qwk::kQwkLineEnd;

bool IsLowControl(std::uint8_t c) {
  // CR, LF and ESC always pass: they carry line ends and colour codes.
  return c < 0x20 && c != '\r' && c != '\n' && c != 0x1B;
}

// The byte that starts a network control line (^AMSGID, ^AINTL, ^AFLAGS):
// replaced whatever the options say, so that a reply can never carry one
// into the base.
constexpr std::uint8_t kControlLineMark = 0x01;

bool IsHigh(std::uint8_t c) {
  return c >= 0x7F && c != kQwkLineEnd;
}

bool AllBlanks(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

void ReplyText::SetChunkCount(int count) {
  chunk_count_ = std::clamp(count, 1, kMaxChunks);
}

void ReplyText::SetChunk(int n, std::string_view text) {
  Chunk(n).assign(text.substr(0, kChunkRoom));
}

void ReplyText::Clear() {
  for (std::string& chunk : chunks_) chunk.clear();
  chunk_count_ = 1;
}

std::string ReplyText::Text() const {
  std::string joined;
  for (int n = 1; n <= chunk_count_; ++n) joined += Chunk(n);
  return joined;
}

bool ChunkFiller::Add(std::uint8_t c) {
  if (cut_) return false;
  std::string& chunk = text_.Last();
  if (c == kQwkLineEnd) {
    if (chunk.size() + 1 == kChunkRoom) {
      // CR fills this chunk; its LF starts the next one. In the last chunk
      // there is no next one: the text is too long there as anywhere else.
      chunk += '\r';
      if (text_.ChunkCount() == kMaxChunks) {
        CutTooLong();
        return false;
      }
      text_.SetChunkCount(text_.ChunkCount() + 1);
      text_.Last().assign(1, '\n');
    } else {
      chunk.push_back('\r');
      chunk.push_back('\n');
    }
  } else if (c == kControlLineMark || (options_.strip_low && IsLowControl(c))) {
    chunk += '~';
  } else if (options_.strip_high && IsHigh(c)) {
    chunk += '#';
  } else {
    chunk += static_cast<char>(c);
  }
  AfterCharacter();
  return !cut_;
}

bool ChunkFiller::Add(std::string_view characters) {
  for (char c : characters) {
    if (!Add(static_cast<std::uint8_t>(c))) return false;
  }
  return !cut_;
}

void ChunkFiller::AfterCharacter() {
  std::string& chunk = text_.Last();
  if (chunk.size() < kChunkRoom) return;
  if (AllBlanks(chunk)) {
    // Runs of blanks that cover a whole chunk, such as the filler of the
    // last block, are dropped 80 at a time.
    chunk.clear();
    return;
  }
  if (text_.ChunkCount() == kMaxChunks) {
    CutTooLong();
    return;
  }
  text_.SetChunkCount(text_.ChunkCount() + 1);
  text_.Last().clear();
}

void ChunkFiller::CutTooLong() {
  text_.SetChunkCount(kMarkerChunk);
  text_.SetChunk(kMarkerChunk, kTooLongMarker);
  cut_ = true;
}

void FinishText(ReplyText& text) {
  while (text.ChunkCount() > 1 && AllBlanks(text.Last())) text.SetChunkCount(text.ChunkCount() - 1);
  std::string& last = text.Last();
  last.erase(last.find_last_not_of(' ') + 1);
}

}  // namespace importer
