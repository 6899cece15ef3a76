#include "qwk/qwk_header_block.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "board/record_bytes.h"
#include "text/text_helpers.h"

namespace qwk {
namespace {

struct TextField {
  std::string QwkHeaderBlock::*field;
  std::size_t offset;
  std::size_t width;
};

constexpr TextField kNumber{&QwkHeaderBlock::QwkNumber, 1, 7};
constexpr TextField kDate{&QwkHeaderBlock::QwkDate, 8, 8};
constexpr TextField kTime{&QwkHeaderBlock::QwkTime, 16, 5};
constexpr TextField kTo{&QwkHeaderBlock::QwkTo, 21, 25};
constexpr TextField kFrom{&QwkHeaderBlock::QwkFrom, 46, 25};
constexpr TextField kSubject{&QwkHeaderBlock::QwkSubject, 71, 25};
constexpr TextField kPassword{&QwkHeaderBlock::QwkPassword, 96, 12};
constexpr TextField kReference{&QwkHeaderBlock::QwkReference, 108, 8};
constexpr TextField kBlockCount{&QwkHeaderBlock::QwkBlockCount, 116, 6};
constexpr TextField kFiller{&QwkHeaderBlock::QwkFiller, 125, 3};
// The text fields at their offsets; the three binary fields lie between.
constexpr TextField kTextFields[] = {kNumber,  kDate,     kTime,      kTo,         kFrom,
                                     kSubject, kPassword, kReference, kBlockCount, kFiller};
constexpr std::size_t kStatusAt = 0;
constexpr std::size_t kActiveAt = 122;
constexpr std::size_t kConferenceAt = 123;

// A text into its field of a blank block: cut to the width, the rest stays
// blank.
void PutText(QwkBlock& block, const TextField& f, std::string_view s) {
  std::copy_n(s.begin(), std::min(s.size(), f.width), &block[f.offset]);
}

// The same upper-cased, through the case map taken once as a table.
void PutUpperText(QwkBlock& block, const TextField& f, std::string_view s) {
  static const std::array<std::uint8_t, 256> kUpper = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) table[c] = text::UpperChar(static_cast<unsigned char>(c));
    return table;
  }();
  const std::size_t n = std::min(s.size(), f.width);
  for (std::size_t i = 0; i < n; ++i) {
    block[f.offset + i] = kUpper[static_cast<unsigned char>(s[i])];
  }
}

// A text field of the header record read where it lies, with no string
// made: the characters the record's own accessors give (the length byte,
// capped at the field's room less one, then the characters). This runs for
// every exported message.
std::string_view RecordText(const board::MsgHeader& header, board::TextField f) {
  const std::size_t length = std::min<std::size_t>(header.raw[f.offset], f.room - 1);
  return std::string_view(reinterpret_cast<const char*>(header.raw.data() + f.offset + 1), length);
}

void PutNumber(QwkBlock& block, const TextField& f, unsigned value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  PutText(block, f, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

QwkHeaderBlock QwkHeaderBlock::Decode(std::span<const std::uint8_t, kQwkBlockSize> block) {
  QwkHeaderBlock h;
  h.QwkStatus = block[kStatusAt];
  for (const TextField& f : kTextFields) {
    h.*f.field = std::string(reinterpret_cast<const char*>(block.data() + f.offset), f.width);
  }
  h.QwkActive = block[kActiveAt];
  h.QwkConference = board::GetWord(block, kConferenceAt);
  return h;
}

QwkBlock HeaderBlockBytes(const board::MsgHeader& header) {
  QwkBlock block;
  block.fill(' ');
  block[kStatusAt] = (header.MsgAttributes() & board::kAttrPrivate) != 0 ? '+' : ' ';
  PutNumber(block, kNumber, header.MsgNumber());
  using Header = board::MsgHeader;
  PutText(block, kDate, RecordText(header, Header::kPostDate));
  PutText(block, kTime, RecordText(header, Header::kPostTime));
  PutUpperText(block, kTo, RecordText(header, Header::kToName));
  PutUpperText(block, kFrom, RecordText(header, Header::kFromName));
  PutText(block, kSubject, RecordText(header, Header::kSubject));
  if (header.ReplyToNumber() != 0) PutNumber(block, kReference, header.ReplyToNumber());
  block[kActiveAt] = kQwkActiveMark;
  board::PutWord(block, kConferenceAt, header.AreaNumber());
  return block;
}

void PutBlockCount(QwkBlock& block, unsigned count) {
  std::fill_n(&block[kBlockCount.offset], kBlockCount.width, ' ');
  PutNumber(block, kBlockCount, count);
}

std::string_view QwkToOf(const QwkBlock& block) {
  return std::string_view(reinterpret_cast<const char*>(&block[kTo.offset]), kTo.width);
}

}  // namespace qwk
