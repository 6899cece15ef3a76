// The lines the posting of a reply shows on the console output stream, said
// alike by the import that posts and by the check-only one that says what
// it would post: the two progress lines of a posting, and the bell lines
// (each followed by a pause) of a reply left unposted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/config_records.h"
#include "board/msgbase_append.h"
#include "board/msgbase_records.h"

namespace importer {

inline constexpr std::uint32_t kNotPostedPauseMs = 2500;

// "<lead><number> to AREA - Board n Kind", then the sender, addressee and
// subject in their columns.
void ShowProgress(std::string_view lead, const board::MsgHeader& header,
                  const board::AreaRecord& area, int area_number, std::uint8_t kind);

// A bell line and a pause.
void ReportNotPosted(const std::string& line);

// A packet sent again is normal: said without a bell or a pause.
void ReportAlreadyPosted(const board::AreaRecord& area, std::uint16_t number);

void ReportOutOfStep(const std::string& detail, const board::AreaRecord& area);
void ReportBaseFull(const board::BaseFill& fill, const board::AreaRecord& area);

// How full the base is and that it needs packing, for the line of a packet
// or a reply the base has no room for.
std::string BaseFillLine(const board::BaseFill& fill);

}  // namespace importer
