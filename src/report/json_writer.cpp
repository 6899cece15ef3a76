#include "report/json_writer.h"

#include <charconv>

#include "platform/charset.h"

namespace report {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void PutEscapedByte(ByteSink& out, unsigned char c) {
  switch (c) {
    case '"':
      out.Put("\\\"");
      return;
    case '\\':
      out.Put("\\\\");
      return;
    case '\n':
      out.Put("\\n");
      return;
    case '\r':
      out.Put("\\r");
      return;
    case '\t':
      out.Put("\\t");
      return;
    case '\b':
      out.Put("\\b");
      return;
    case '\f':
      out.Put("\\f");
      return;
    default:
      break;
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
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') continue;
    out.Put(cp437.substr(plain_from, i - plain_from));
    if (c >= 0x80) {
      out.Put(platform::Cp437Glyph(c));
    } else {
      PutEscapedByte(out, c);
    }
    plain_from = i + 1;
  }
  out.Put(cp437.substr(plain_from));
  out.Put("\"");
}

void JsonWriter::Indent() {
  out_.Put("\n");
  for (int i = 0; i < depth_; ++i) out_.Put("  ");
}

void JsonWriter::BeforeValue() {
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

void JsonWriter::BeginObject() {
  BeforeValue();
  out_.Put("{");
  if (depth_ < kMaxDepth) ++depth_;
  first_[depth_] = true;
}

void JsonWriter::EndObject() {
  const bool empty = first_[depth_];
  if (depth_ > 0) --depth_;
  if (!empty) Indent();
  out_.Put("}");
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_.Put("[");
  if (depth_ < kMaxDepth) ++depth_;
  first_[depth_] = true;
}

void JsonWriter::EndArray() {
  const bool empty = first_[depth_];
  if (depth_ > 0) --depth_;
  if (!empty) Indent();
  out_.Put("]");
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

void JsonWriter::EndDocument() {
  out_.Put("\n");
}

}  // namespace report
