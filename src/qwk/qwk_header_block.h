// The 128-byte header block that precedes each message in MESSAGES.DAT and
// each reply in a reply packet. It is a type apart from the board's message
// header: every field is a fixed-width run of plain characters (no length
// byte), blank-filled on the right, except the status and active bytes and
// the little-endian conference word.
//
// A board message's block is built straight into its 128 bytes (an export
// builds one per message): a text field longer than its width is cut, a
// shorter one blank-filled. Decode takes any 128 bytes and never fails; the
// text fields come back at their full width, blanks included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "board/msgbase_records.h"

namespace qwk {

inline constexpr std::size_t kQwkBlockSize = 128;
inline constexpr std::uint8_t kQwkLineEnd = 0xE3;  // ends a line in QWK text
inline constexpr std::uint8_t kQwkActiveMark = 0xE1;

using QwkBlock = std::array<std::uint8_t, kQwkBlockSize>;

struct QwkHeaderBlock {
  std::uint8_t QwkStatus = ' ';             // 0: "+" private, " " public
  std::string QwkNumber;                    // 1, width 7: message number, decimal
  std::string QwkDate;                      // 8, width 8: "mm-dd-yy"
  std::string QwkTime;                      // 16, width 5: "hh:mm"
  std::string QwkTo;                        // 21, width 25
  std::string QwkFrom;                      // 46, width 25
  std::string QwkSubject;                   // 71, width 25
  std::string QwkPassword;                  // 96, width 12
  std::string QwkReference;                 // 108, width 8: replied-to number, decimal
  std::string QwkBlockCount;                // 116, width 6: blocks incl. this one, decimal
  std::uint8_t QwkActive = kQwkActiveMark;  // 122
  std::uint16_t QwkConference = 0;          // 123, 2 bytes little-endian
  std::string QwkFiller;                    // 125, width 3

  static QwkHeaderBlock Decode(std::span<const std::uint8_t, kQwkBlockSize> block);
};

// The header block of a board message, every field but QwkBlockCount (left
// blank) filled in: private status, number, date and time as stored,
// addressee and sender cut to 25 and upper-cased, subject cut to 25 in its
// own case, reference blank for 0, conference = area number. The header is
// only read.
QwkBlock HeaderBlockBytes(const board::MsgHeader& header);
// QwkBlockCount as decimal text, left-justified in its 6 columns.
void PutBlockCount(QwkBlock& block, unsigned count);
// QwkTo of a block, its 25 characters.
std::string_view QwkToOf(const QwkBlock& block);

}  // namespace qwk
