// Code page 437 at the edges of the program. Inside, every text is code page
// 437 bytes; the host speaks UTF-8 in its arguments, environment, file names
// and terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 made only of characters that code page 437 has becomes those bytes;
// anything else (invalid UTF-8, characters outside the code page) is taken
// byte for byte.
std::string HostTextToCp437(std::string_view utf8);

// Code page 437 bytes as UTF-8 for host file names: printable characters as
// their Unicode equivalents; control bytes stay as they are.
std::string Cp437ToHostName(std::string_view cp437);

// The UTF-8 glyph that shows the byte on a terminal: control bytes as the
// PC's symbols (0x01 as a smiling face and so on), byte 0 as a blank.
std::string_view Cp437Glyph(std::uint8_t byte);

// The country upper-case map for code page 437, used for codes 128 to 255.
std::uint8_t CountryUpperCase(std::uint8_t byte);

}  // namespace platform
