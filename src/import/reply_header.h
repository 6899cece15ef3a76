// The message header of a posted reply, composed from the reply's QWK header
// block, its area and the time of the import; and the netmail destination
// that a reply in a netmail area may name on its first line ("NET> 2:280/4").
// The number and text fields are left for the append. Nothing here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/config_records.h"
#include "board/msgbase_records.h"
#include "platform/clock.h"
#include "qwk/qwk_header_block.h"

namespace importer {

struct NetDestination {
  std::uint16_t zone = 0, net = 0, node = 0;
};

// The destination of a netmail reply whose first chunk begins with "NET>"
// (any case): the words 2, 3 and 4 between the delimiters CR . / : >, each a
// decimal number of 0 to 65535 with blanks around it allowed. Nothing when
// the prefix is missing or any of the three is missing or no such number.
std::optional<NetDestination> ParseNetDestination(std::string_view first_chunk);

// QwkReference read as a number: blanks around it skipped; 0 when it is not
// a number of 0 to 65535.
std::uint16_t ReferenceNumber(std::string_view qwk_reference);

// A header field with every control character (0 to 31, and 127) made a
// blank: a name or subject never carries ESC, BEL, CR or LF into the base,
// where they would act on whatever screen or program shows them.
std::string WithControlsAsBlanks(std::string_view field);

// A QwkTo or QwkFrom field as the base stores it: control characters made
// blanks, without trailing blanks, capitalised, at most 35 characters.
std::string StoredName(std::string_view qwk_name);

// A QwkSubject field as the base stores it: control characters made blanks,
// without trailing blanks, case unchanged, at most 72 characters.
std::string StoredSubject(std::string_view qwk_subject);

struct HeaderInputs {
  const qwk::QwkHeaderBlock& block;
  std::uint8_t area = 0;                     // 1..200
  std::uint8_t area_kind = 0;                // from the area table: 1 netmail, 2 echomail
  std::uint8_t area_privacy = 0;             // 1: private messages only
  board::BoardConfig::NetAddress address{};  // the area's own address
  bool mark_echo_exported = false;           // /E
  std::string_view first_chunk;              // chunk 1 of the reply's text
  platform::LocalDateTime now;
  // The whole subject and addressee that lines at the start of the reply's
  // text gave (Reply::WholeSubject, WholeTo); when not empty, taken in place
  // of the header block's cut fields, by the same rules.
  std::string_view whole_subject;
  std::string_view whole_to;
};

board::MsgHeader ComposeHeader(const HeaderInputs& in);

}  // namespace importer
