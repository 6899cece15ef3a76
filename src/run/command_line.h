// The command line: the option pass over the words into RunSettings, the
// reply packet name rule, and the user's name from the words that are not
// options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_settings.h"

namespace run {

// The reply packet name from the text after "/F:": upper case (the word is
// already), cut to 12 characters, ".REP" appended unless it ends so, cut to
// 12 again.
std::string ReplyPacketName(std::string_view after_prefix);

// A reply packet name names an existing plain file, relative to the current
// directory. An empty name, or one with nothing before its dot, never does.
bool ReplyPacketExists(std::string_view name);

// The number after "/MAX:", a decimal number below 2^32; nothing for anything
// else, and the word is then ignored as an unknown one (no cap).
std::optional<std::uint32_t> MaxRepliesValue(std::string_view after_prefix);

// Applies every option word in order. Stops at the first /F: whose file does
// not exist and returns false; Import.RepFileName then holds that name. The
// export's options are read apart (export_options.h).
bool ApplyOptions(const std::vector<std::string>& words, RunSettings& settings);

// The words that do not begin with "/", joined by blanks; a blank in front
// when the first word is an option. Empty in import mode.
std::string BuildCommandLineName(const std::vector<std::string>& words, bool import_mode);

// RA with "\" appended when it does not end in one.
std::string WithBackslash(std::string_view dir);

}  // namespace run
