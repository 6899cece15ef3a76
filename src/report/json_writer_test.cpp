/*
 * Tests the JSON writer through a sink that gathers its output in a string. Single strings are
 * compared byte for byte and also read back with nlohmann::json, while the nested document is
 * compared only after parsing, so its indentation and member order are left free.
 */
#include "report/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace report {
namespace {

class StringSink : public ByteSink {
 public:
  // Copies the bytes at once, since the writer also passes views of local arrays that are gone
  // after the call.
  void Put(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

std::string Quoted(std::string_view cp437) {
  StringSink sink;
  PutJsonString(sink, cp437);
  return sink.text;
}

TEST(JsonString, EscapesAndConvertsEveryKindOfByte) {
  struct Case {
    std::string cp437;
    std::string json;     // as written
    std::string decoded;  // as a JSON parser reads it back, UTF-8
  };
  // The row of control bytes gives its length of 4, because its leading zero byte would otherwise
  // end the text at once.
  const Case cases[] = {
      {"Joe Blow", "\"Joe Blow\"", "Joe Blow"},
      {"", "\"\"", ""},
      {"say \"hi\"", R"("say \"hi\"")", "say \"hi\""},
      {"C:\\QWK\\A.REP", R"("C:\\QWK\\A.REP")", "C:\\QWK\\A.REP"},
      {"a\r\nb\tc\bd\fe", R"("a\r\nb\tc\bd\fe")", "a\r\nb\tc\bd\fe"},
      {std::string("\x00\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")",
       std::string("\x00\x01\x1b\x1f", 4)},
      {"\x7f", "\"\x7f\"", "\x7f"},
      // Code page 437's letters, box drawing and Greek become their Unicode
      // characters.
      {"J\x94rg M\x81ller \x84\xe1", "\"Jörg Müller äß\"", "Jörg Müller äß"},
      {"\xb0\xc9\xcd\xbb\xe3\xfe", "\"░╔═╗π■\"", "░╔═╗π■"},
  };
  for (const Case& c : cases) {
    const std::string json = Quoted(c.cp437);
    EXPECT_EQ(json, c.json);
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), c.decoded) << c.json;
  }
}

TEST(JsonWriter, NestsObjectsAndArraysWithTheirCommas) {
  StringSink sink;
  JsonWriter json(sink);
  json.BeginObject();
  json.Name("n");
  json.Number(-42);
  json.Name("big");
  // The largest unsigned 32-bit value, which a signed 32-bit parameter could not hold.
  json.Number(4294967295);
  json.Name("yes");
  json.Bool(true);
  json.Name("none");
  json.Null();
  json.Name("empty");
  // An array closed with nothing in it, followed by another member: the comma must still come out
  // at the outer level.
  json.BeginArray();
  json.EndArray();
  json.Name("list");
  json.BeginArray();
  json.Number(1);
  json.BeginObject();
  json.Name("k");
  json.String("v");
  json.EndObject();
  json.BeginObject();
  json.EndObject();
  json.EndArray();
  json.EndObject();
  json.EndDocument();
  ASSERT_EQ(sink.text.back(), '\n');
  const auto doc = nlohmann::json::parse(sink.text);
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"n": -42, "big": 4294967295, "yes": true,
      "none": null, "empty": [], "list": [1, {"k": "v"}, {}]})"));
}

}  // namespace
}  // namespace report
