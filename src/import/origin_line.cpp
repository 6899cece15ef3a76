#include "import/origin_line.h"

#include "text/text_helpers.h"

namespace importer {
namespace {

constexpr std::string_view kOriginPrefix = " * Origin: ";
constexpr std::string_view kTearBeforeOrigin = "\r---\r";

}  // namespace

std::string OriginAddress(const board::BoardConfig::NetAddress& a) {
  std::string s = "(";
  s.append(std::to_string(a.Zone)).append(":").append(std::to_string(a.Net));
  s.append("/").append(std::to_string(a.Node));
  if (a.Point != 0) s.append(".").append(std::to_string(a.Point));
  s += ")";
  return text::Cut(s, kOriginAddressRoom);
}

void AddOriginLine(ReplyText& text, const OriginLine& line) {
  // Room for the line, made for every echomail reply.
  if (!text.Last().empty()) {
    if (text.ChunkCount() == kMaxChunks) {
      text.SetChunk(kMarkerChunk, kTooLongMarker);
      text.Last().clear();
    } else {
      text.SetChunkCount(text.ChunkCount() + 1);
      text.Last().clear();
    }
  }
  const bool own_origin_closes_the_text =
      !line.closing_origin_address.empty() && line.closing_origin_address == line.address;
  if (!line.wanted || own_origin_closes_the_text) return;

  const std::string origin =
      (line.tear_line_seen ? std::string(kOriginPrefix)
                           : std::string(kTearBeforeOrigin) + std::string(kOriginPrefix)) +
      line.origin_text;
  const std::string whole = origin + " " + line.address + "\r";
  if (whole.size() <= kChunkRoom) {
    text.SetChunk(text.ChunkCount(), whole);
    return;
  }
  // Too long for one chunk: the address goes onto a line of its own.
  text.SetChunk(text.ChunkCount(), origin + "\r");
  if (text.ChunkCount() == kMaxChunks) {
    text.SetChunk(kMarkerChunk - 1, kTooLongMarker);
    text.SetChunk(kMarkerChunk, origin + "\r");
  } else {
    text.SetChunkCount(text.ChunkCount() + 1);
  }
  text.SetChunk(text.ChunkCount(), line.address + "\r");
}

}  // namespace importer
