// The text of one reply as the posting stores it: up to 100 chunks of at
// most 80 characters each, QWK line ends (0xE3) turned into CR LF, low and
// high control characters replaced one for one as the options ask; 0x01,
// which starts a network control line, is replaced always. A text
// that would need more than 100 chunks is cut: chunk 99 becomes the
// too-long marker and the rest of the reply is dropped. Nothing here fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace importer {

inline constexpr int kMaxChunks = 100;
inline constexpr std::size_t kChunkRoom = 80;
// The chunk that takes the marker when a text is cut as too long.
inline constexpr int kMarkerChunk = 99;
inline constexpr std::string_view kTooLongMarker = "<< MESSAGE TOO LONG - EXCESS TRUNCATED >>";

// Chunks are numbered 1 to 100; ChunkCount of them are in use. The text is
// their concatenation; the boundaries carry no meaning of their own.
class ReplyText {
 public:
  int ChunkCount() const { return chunk_count_; }
  void SetChunkCount(int count);  // 1..100
  std::string& Chunk(int n) { return chunks_[static_cast<std::size_t>(n - 1)]; }
  const std::string& Chunk(int n) const { return chunks_[static_cast<std::size_t>(n - 1)]; }
  // Sets chunk n, cut to 80 characters.
  void SetChunk(int n, std::string_view text);
  std::string& Last() { return Chunk(chunk_count_); }
  const std::string& Last() const { return Chunk(chunk_count_); }

  // One empty chunk, all others emptied.
  void Clear();
  // Chunks 1 to ChunkCount joined.
  std::string Text() const;

 private:
  std::array<std::string, kMaxChunks> chunks_{};
  int chunk_count_ = 1;
};

struct StripOptions {
  bool strip_low = true;   // low control characters become "~" (0x01 always does)
  bool strip_high = true;  // 127 to 255 other than 0xE3 become "#"
};

// Fills a ReplyText one QWK character at a time.
class ChunkFiller {
 public:
  ChunkFiller(ReplyText& text, StripOptions options) : text_(text), options_(options) {}

  // Translates one character into the chunks. False once the text has been
  // cut with the too-long marker: nothing more may be added.
  bool Add(std::uint8_t c);
  bool Add(std::string_view characters);
  bool WasCut() const { return cut_; }

 private:
  void AfterCharacter();
  void CutTooLong();

  ReplyText& text_;
  StripOptions options_;
  bool cut_ = false;
};

// Drops trailing chunks that are empty or all blanks (never the first),
// then the trailing blanks of the last chunk kept.
void FinishText(ReplyText& text);

}  // namespace importer
