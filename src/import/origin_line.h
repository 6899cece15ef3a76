// The origin line of echomail: " * Origin: ", the origin text and the
// board's address in brackets, ended by CR alone. The board's own tear line
// and origin line always end an echomail text: the tear line is left out
// only when the reply's closing trailer already holds one, and both are left
// out only when the reply's last lines already are a tear line and an origin
// line with the board's own address for the area. An origin line of the
// reply's own anywhere else stays as text. Room is made in the last chunks
// for every echomail reply. Nothing here fails.
#pragma once

#include <string>
#include <string_view>

#include "board/config_records.h"
#include "import/reply_text.h"

namespace importer {

inline constexpr std::size_t kOriginAddressRoom = 20;

// "(Zone:Net/Node)", or "(Zone:Net/Node.Point)" when Point is not 0; cut to
// 20 characters.
std::string OriginAddress(const board::BoardConfig::NetAddress& address);

struct OriginLine {
  std::string origin_text;             // AreaOrigin, or DefaultOrigin when that is empty
  std::string address;                 // OriginAddress of the area
  bool wanted = false;                 // bit 0 of AreaOptions
  bool tear_line_seen = false;         // Reply::TearLineSeen
  std::string closing_origin_address;  // Reply::ClosingOriginAddress
};

// Makes room after the text (a new empty chunk unless the last one is empty;
// past 100 chunks the too-long marker goes into chunk 99) and, when the area
// wants an origin line and the reply does not already end in the board's
// own, adds it there.
void AddOriginLine(ReplyText& text, const OriginLine& line);

}  // namespace importer
