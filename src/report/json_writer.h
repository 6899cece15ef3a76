// A JSON document written as it goes, to any byte sink: objects, arrays,
// names and values, the commas between them kept track of. Texts come as
// code page 437 bytes and go out as UTF-8 with JSON's escapes. Nothing here
// allocates, so the run report can be written from a signal handler.
#pragma once

#include <cstdint>
#include <string_view>

namespace report {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Put(std::string_view bytes) = 0;
};

// One code page 437 text as a JSON string, quotes included: bytes 128 to 255
// as their Unicode characters, quote, backslash and the control bytes 0 to
// 31 escaped (\n, \r, \t, \b, \f, else \u00XX).
void PutJsonString(ByteSink& out, std::string_view cp437);

class JsonWriter {
 public:
  explicit JsonWriter(ByteSink& out) : out_(out) {}

  void BeginObject() { Open("{"); }
  void EndObject() { Close("}"); }
  void BeginArray() { Open("["); }
  void EndArray() { Close("]"); }
  // The name of the next member of the object being written.
  void Name(std::string_view name);

  void String(std::string_view cp437);
  void Number(std::int64_t value);
  void Bool(bool value);
  void Null();

  // A name and its value.
  void StringMember(std::string_view name, std::string_view cp437);
  void NumberMember(std::string_view name, std::int64_t value);
  void BoolMember(std::string_view name, bool value);

  // The whole document ends with a line end.
  void EndDocument();

 private:
  static constexpr int kMaxDepth = 16;
  void Open(std::string_view bracket);
  void Close(std::string_view bracket);
  void BeforeValue();
  void Indent();

  ByteSink& out_;
  int depth_ = 0;
  bool first_[kMaxDepth + 1] = {true};  // nothing written yet at that depth
  bool after_name_ = false;
};

}  // namespace report
