// The reply reader: takes the replies out of the reply file (NAME.MSG) one
// at a time. Block 1 of the file identifies the packet and is never read;
// each reply is a 128-byte header block followed by its text blocks, as many
// as the header's block count says, less one.
//
// ReadReply turns a reply's QWK text into chunks of CR LF lines (reply_text.h),
// strips low and high characters, and judges its last lines by the line
// rules of reply_trailer.h: whether it ends in a closing trailer with a tear
// line, and whether its last lines are a tear line and an origin line. With
// StripTearLines the closing trailer (tear line, taglines, empty lines) gives
// way to the program's own trailer; a tear line followed by text is a
// divider and stays. Lines at the text's start that carry a subject or
// addressee too long for the header block (long_header_lines.h) are taken
// out of the text into the reply's WholeSubject and WholeTo before any of
// this. A header or text block that cannot be read, or a block
// count that is no number or below 1, is reported on the console output
// stream with a bell, paused over, and sets ImportAborted; nothing is ever
// read past the file's end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "import/reply_text.h"
#include "platform/typed_file.h"
#include "qwk/qwk_header_block.h"

namespace importer {

inline constexpr std::uint32_t kCorruptPauseMs = 2500;

// Carried from reply to reply by the import run.
struct ReaderState {
  std::int32_t HeaderRecord = 2;  // 1-based block of the current reply's header
  std::int16_t BlockCount = 0;    // blocks of the current reply, header included
  bool ImportAborted = false;
};

struct ReaderOptions {
  StripOptions strip;
  bool strip_tear_lines = false;  // /S
  bool no_via_line = false;       // /NOVIA
};

struct Reply {
  qwk::QwkBlock header_block{};
  ReplyText text;
  // The text ends in a closing trailer with a tear line (the reader's own,
  // or the program's under StripTearLines): an origin line may follow it
  // directly, without a second tear line.
  bool TearLineSeen = false;
  // When the text's last lines are a tear line and an origin line: the
  // address in brackets that ends the origin line; otherwise empty.
  std::string ClosingOriginAddress;
  // The subject and addressee that lines at the text's start gave whole;
  // empty when there were none.
  std::string WholeSubject;
  std::string WholeTo;
  // The text was cut as too long: the too-long marker ends it.
  bool TextCut = false;
};

// The reply file as the reader uses it: opened twice with 128-byte records,
// one handle for header blocks and one for text blocks.
struct ReplyFile {
  platform::TypedFile& headers;
  platform::TypedFile& texts;
  std::string_view base_name;  // the packet's name without directory and extension
};

// True while at least one block of the file follows the next header
// position: the import run reads another reply only then.
bool MoreReplies(const ReaderState& state, platform::TypedFile& headers);

// Reads the reply after the current one into `out`. On a corrupt file the
// failure is reported, state.ImportAborted is set and `out` is not valid.
void ReadReply(ReaderState& state, const ReplyFile& file, const ReaderOptions& options, Reply& out);

// QwkBlockCount: trimmed of characters 0 to 32 and read as a decimal number;
// 0 when it is not one or does not fit a signed 16-bit number.
std::int16_t ParseBlockCount(std::string_view field);

}  // namespace importer
