/*
 * Writes JSON piece by piece straight to a ByteSink, keeping no copy of the document. Names,
 * values and opening brackets pass through BeforeValue, which picks comma and line break from
 * depth_, first_ and after_name_. Callers must pair each Begin with its End and, inside an object,
 * call Name before each value.
 */
#include "report/json_writer.h"

#include <charconv>

#include "platform/charset.h"

namespace report {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The characters JSON has a short escape for, and the letter after the
// backslash.
constexpr char kShortEscapes[][2] = {{'"', '"'},  {'\\', '\\'}, {'\n', 'n'}, {'\r', 'r'},
                                     {'\t', 't'}, {'\b', 'b'},  {'\f', 'f'}};

void PutEscapedByte(ByteSink& out, unsigned char c) {
  for (const auto& [character, letter] : kShortEscapes) {
    if (static_cast<unsigned char>(character) == c) {
      const char escape[2] = {'\\', letter};
      out.Put(std::string_view(escape, sizeof escape));
      return;
    }
  }
  const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
  out.Put(std::string_view(escape, sizeof escape));
}

}  // namespace

void PutJsonString(ByteSink& out, std::string_view cp437) {
  out.Put("\"");
  std::size_t plain_from = 0;  // runs of bytes that need nothing go out in one piece
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp437[i]);
    // A plain byte leaves plain_from where it is and so joins the pending run. 0x7f counts as
    // plain too.
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') continue;
    out.Put(cp437.substr(plain_from, i - plain_from));
    if (c >= 0x80) {
      out.Put(platform::Cp437Glyph(c));
    } else {
      PutEscapedByte(out, c);
    }
    plain_from = i + 1;
  }
  // After an escaped last byte plain_from equals the size, and substr then gives an empty piece.
  out.Put(cp437.substr(plain_from));
  out.Put("\"");
}

void JsonWriter::Indent() {
  out_.Put("\n");
  for (int i = 0; i < depth_; ++i) out_.Put("  ");
}

void JsonWriter::BeforeValue() {
  // The comma and indent went out before the name, so its value follows on the same line.
  if (after_name_) {
    after_name_ = false;
    return;
  }
  if (depth_ > 0) {
    if (!first_[depth_]) out_.Put(",");
    Indent();
  }
  first_[depth_] = false;
}

void JsonWriter::Open(std::string_view bracket) {
  BeforeValue();
  out_.Put(bracket);
  if (depth_ < kMaxDepth) ++depth_;
  // An earlier sibling at this depth left the slot false; without the reset the first item would
  // get a comma.
  first_[depth_] = true;
}

void JsonWriter::Close(std::string_view bracket) {
  // Read before depth_ drops, as the flag belongs to the level being closed. Still true means
  // nothing was written there, and the brackets stay together as [] or {}.
  const bool empty = first_[depth_];
  if (depth_ > 0) --depth_;
  if (!empty) Indent();
  out_.Put(bracket);
}

void JsonWriter::Name(std::string_view name) {
  BeforeValue();
  PutJsonString(out_, name);
  out_.Put(": ");
  after_name_ = true;
}

void JsonWriter::String(std::string_view cp437) {
  BeforeValue();
  PutJsonString(out_, cp437);
}

void JsonWriter::Number(std::int64_t value) {
  BeforeValue();
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room for every
  // input.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.Put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_.Put(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_.Put("null");
}

void JsonWriter::StringMember(std::string_view name, std::string_view cp437) {
  Name(name);
  String(cp437);
}
void JsonWriter::NumberMember(std::string_view name, std::int64_t value) {
  Name(name);
  Number(value);
}
void JsonWriter::BoolMember(std::string_view name, bool value) {
  Name(name);
  Bool(value);
}

void JsonWriter::EndDocument() {
  out_.Put("\n");
}

}  // namespace report
