/*
 * Carries a board message's header into the 128-byte QWK header block and reads such a block back.
 * HeaderBlockFor fills the fields but leaves the block count blank, so SetBlockCount has to follow
 * before Encode makes the bytes. Encode and Decode walk the same table of offsets, so a text field
 * moved there moves for both.
 */
#include "export/qwk_header_block.h"

#include <string_view>

#include "text/text_helpers.h"

namespace qwk {
namespace {

// Holds a pointer to member, so one loop can reach every text field of whichever header block it
// is given.
struct TextField {
  std::string QwkHeaderBlock::*field;
  std::size_t offset;
  std::size_t width;
};

// The text fields at their offsets; the three binary fields lie between.
constexpr TextField kTextFields[] = {
    {&QwkHeaderBlock::QwkNumber, 1, 7},       {&QwkHeaderBlock::QwkDate, 8, 8},
    {&QwkHeaderBlock::QwkTime, 16, 5},        {&QwkHeaderBlock::QwkTo, 21, 25},
    {&QwkHeaderBlock::QwkFrom, 46, 25},       {&QwkHeaderBlock::QwkSubject, 71, 25},
    {&QwkHeaderBlock::QwkPassword, 96, 12},   {&QwkHeaderBlock::QwkReference, 108, 8},
    {&QwkHeaderBlock::QwkBlockCount, 116, 6}, {&QwkHeaderBlock::QwkFiller, 125, 3},
};
constexpr std::size_t kStatusAt = 0;
constexpr std::size_t kActiveAt = 122;
constexpr std::size_t kConferenceAt = 123;

// A text at exactly the width of its field: cut, or blank-filled.
std::string Fixed(std::string_view s, std::size_t width) {
  // A field of 5 turns "9:05" into "9:05 " and cuts anything longer after its fifth character.
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

QwkBlock QwkHeaderBlock::Encode() const {
  QwkBlock block;
  // Blanks go in first, so a value shorter than its field, or never set, needs no filling later.
  block.fill(' ');
  block[kStatusAt] = QwkStatus;
  for (const TextField& f : kTextFields) {
    const std::string& value = this->*f.field;
    // The width bound keeps a long value from running into the next field.
    for (std::size_t i = 0; i < value.size() && i < f.width; ++i) {
      block[f.offset + i] = static_cast<std::uint8_t>(value[i]);
    }
  }
  block[kActiveAt] = QwkActive;
  // Low byte first: 0x0102 is stored as 02 01.
  block[kConferenceAt] = static_cast<std::uint8_t>(QwkConference & 0xFF);
  block[kConferenceAt + 1] = static_cast<std::uint8_t>(QwkConference >> 8);
  return block;
}

// Text fields keep their trailing blanks, so encoding the result gives the same 128 bytes again.
// Callers that compare a name must allow for the fill.
QwkHeaderBlock QwkHeaderBlock::Decode(std::span<const std::uint8_t, kQwkBlockSize> block) {
  QwkHeaderBlock h;
  h.QwkStatus = block[kStatusAt];
  for (const TextField& f : kTextFields) {
    h.*f.field = std::string(reinterpret_cast<const char*>(block.data() + f.offset), f.width);
  }
  h.QwkActive = block[kActiveAt];
  h.QwkConference =
      static_cast<std::uint16_t>(block[kConferenceAt] | (block[kConferenceAt + 1] << 8));
  return h;
}

QwkHeaderBlock HeaderBlockFor(const board::MsgHeader& header) {
  QwkHeaderBlock h;
  h.QwkStatus = (header.MsgAttributes() & board::kAttrPrivate) != 0 ? '+' : ' ';
  h.QwkNumber = Fixed(std::to_string(header.MsgNumber()), 7);
  h.QwkDate = Fixed(header.PostDate(), 8);
  h.QwkTime = Fixed(header.PostTime(), 5);
  h.QwkTo = text::UpperCase(Fixed(header.ToName(), 25));
  h.QwkFrom = text::UpperCase(Fixed(header.FromName(), 25));
  h.QwkSubject = Fixed(header.Subject(), 25);
  h.QwkPassword = Fixed("", 12);
  // A message that replies to none has number 0, which becomes blanks, not the digit "0".
  h.QwkReference = Fixed(
      header.ReplyToNumber() == 0 ? std::string() : std::to_string(header.ReplyToNumber()), 8);
  // Blank until SetBlockCount is called, as the header alone does not tell how long the text is.
  h.QwkBlockCount = Fixed("", 6);
  h.QwkConference = header.AreaNumber();
  h.QwkFiller = Fixed("", 3);
  return h;
}

// The digits stand at the left: 3 becomes "3" and five blanks.
void SetBlockCount(QwkHeaderBlock& h, unsigned count) {
  h.QwkBlockCount = Fixed(std::to_string(count), 6);
}

}  // namespace qwk
