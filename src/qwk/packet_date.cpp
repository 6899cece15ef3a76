/*
 * Builds the packet's date and time text from zero-filled numbers.
 */
#include "qwk/packet_date.h"

namespace qwk {

std::string ZeroFilled(int value, std::size_t width) {
  std::string digits = std::to_string(value < 0 ? 0 : value);
  // Pads only; a number longer than the width keeps all its digits.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string PacketDate(const platform::LocalDateTime& t) {
  // The century is dropped: 2005 gives "05".
  return ZeroFilled(t.month, 2) + "-" + ZeroFilled(t.day, 2) + "-" + ZeroFilled(t.year % 100, 2);
}

std::string PacketTime(const platform::LocalDateTime& t) {
  return ZeroFilled(t.hour, 2) + ":" + ZeroFilled(t.minute, 2);
}

}  // namespace qwk
