// The forms in which a packet carries the date and time of its export run:
// "mm-dd-yy" and "hh:mm", two digits each, zero-filled, 24-hour clock.
#pragma once

#include <string>

#include "platform/clock.h"

namespace qwk {

std::string PacketDate(const platform::LocalDateTime& t);  // "mm-dd-yy"
std::string PacketTime(const platform::LocalDateTime& t);  // "hh:mm"
// Zero-filled to at least `width` digits; negative numbers are taken as 0.
std::string ZeroFilled(int value, std::size_t width);

}  // namespace qwk
