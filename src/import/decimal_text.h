// Decimal numbers in the text fields of a reply: the block count, the
// reference number and the numbers of a netmail destination line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace importer {

// The value of a text that is exactly an optional sign ("+" or "-") and one
// or more digits; nothing when it is anything else or its value lies outside
// the 32-bit range. Callers trim the text and check the range they need.
std::optional<std::int64_t> ParseDecimal(std::string_view s);

}  // namespace importer
