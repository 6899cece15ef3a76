/*
 * Turns the blank-padded text fields of a QWK header block into the header the base stores.
 * ComposeHeader brings the parts together: names and subject pass through one cleaning chain, and
 * numbers through WordNumber, which refuses a bad value instead of wrapping it. A bad reference
 * then becomes 0, and a bad NET> line gives no destination. The functions share no state, so the
 * cleaning and parsing ones can also be called on their own.
 */
#include "import/reply_header.h"

#include <algorithm>
#include <vector>

#include "import/decimal_text.h"
#include "qwk/packet_date.h"
#include "text/text_helpers.h"

namespace importer {
namespace {

constexpr std::size_t kNameRoom = 35;
constexpr std::size_t kSubjectRoom = 72;
constexpr std::string_view kNetPrefix = "NET>";
// Neither blank nor LF is a delimiter. "NET> 2:280/4", CR, LF, "Hello" splits into "NET", " 2",
// "280", "4" and LF with "Hello"; WordNumber drops the blank before the 2.
constexpr std::string_view kNetDelimiters = "\r./:>";

std::string_view WithoutBlanksAround(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<std::uint16_t> WordNumber(std::string_view s) {
  const std::optional<std::int64_t> value = ParseDecimal(WithoutBlanksAround(s));
  // Tested before the cast, which would turn 70000 into 4464.
  if (!value || *value < 0 || *value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

// The words between runs of delimiters.
std::vector<std::string_view> SplitWords(std::string_view s, std::string_view delimiters) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t start = s.find_first_not_of(delimiters, at);
    if (start == std::string_view::npos) break;
    // Without a further delimiter the search gives npos, and min makes the last word run to the
    // end of the text.
    const std::size_t end = std::min(s.find_first_of(delimiters, start), s.size());
    words.push_back(s.substr(start, end - start));
    at = end;
  }
  return words;
}

std::uint8_t Attributes(const HeaderInputs& in) {
  int attributes = board::kAttrLocal;
  // The area's privacy alone is enough: a reply with an ordinary status still becomes private in a
  // private-only area.
  if (in.block.QwkStatus == '*' || in.block.QwkStatus == '+' || in.area_privacy == 1)
    attributes |= board::kAttrPrivate;
  if (in.area_kind == board::kAreaEchomail && !in.mark_echo_exported)
    attributes |= board::kAttrEchoPending;
  if (in.area_kind == board::kAreaNetmail)
    attributes |= board::kAttrNetmail | board::kAttrNetPending;
  return static_cast<std::uint8_t>(attributes);
}

}  // namespace

std::optional<NetDestination> ParseNetDestination(std::string_view first_chunk) {
  // A chunk shorter than the prefix gives a shorter substr, which simply compares unequal.
  if (text::UpperCase(first_chunk.substr(0, kNetPrefix.size())) != kNetPrefix) return std::nullopt;
  const std::vector<std::string_view> words = SplitWords(first_chunk, kNetDelimiters);
  // The first word is the "NET" of the prefix, so three numbers need four words. Further words,
  // such as a point number, are ignored.
  if (words.size() < 4) return std::nullopt;
  const auto zone = WordNumber(words[1]);
  const auto net = WordNumber(words[2]);
  const auto node = WordNumber(words[3]);
  if (!zone || !net || !node) return std::nullopt;
  return NetDestination{*zone, *net, *node};
}

std::uint16_t ReferenceNumber(std::string_view qwk_reference) {
  return WordNumber(qwk_reference).value_or(0);
}

std::string WithControlsAsBlanks(std::string_view field) {
  std::string out(field);
  for (char& c : out) {
    // Where char is signed, a high character such as 0x99 would be negative and count as a control
    // character without this cast.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) c = ' ';
  }
  return out;
}

std::string StoredName(std::string_view qwk_name) {
  // Controls become blanks first, so those at the end go with the padding: "BOB", CR, LF is stored
  // as "Bob".
  return text::Cut(
      text::CapitaliseName(text::WithoutTrailingControls(WithControlsAsBlanks(qwk_name))),
      kNameRoom);
}

std::string StoredSubject(std::string_view qwk_subject) {
  return text::Cut(text::WithoutTrailingControls(WithControlsAsBlanks(qwk_subject)), kSubjectRoom);
}

board::MsgHeader ComposeHeader(const HeaderInputs& in) {
  board::MsgHeader h;
  const bool networked =
      in.area_kind == board::kAreaEchomail || in.area_kind == board::kAreaNetmail;
  h.SetReplyToNumber(ReferenceNumber(in.block.QwkReference));
  h.SetReserved1(0);
  h.SetReserved2(0);
  if (networked) {
    // The header keeps one byte of the zone: 258 (0x0102) is stored as 2.
    h.SetOrigZone(static_cast<std::uint8_t>(in.address.Zone & 0xFF));
    h.SetOrigNet(in.address.Net);
    h.SetOrigNode(in.address.Node);
  }
  if (in.area_kind == board::kAreaNetmail) {
    // Without a valid NET> line the destination stays unset here; PrepareReply then takes it from
    // the message replied to, or refuses the reply.
    if (const auto dest = ParseNetDestination(in.first_chunk)) {
      h.SetDestZone(static_cast<std::uint8_t>(dest->zone & 0xFF));
      h.SetDestNet(dest->net);
      h.SetDestNode(dest->node);
    }
  }
  h.SetReserved3(0);
  h.SetMsgAttributes(Attributes(in));
  h.SetReserved4(0);
  h.SetAreaNumber(in.area);
  h.SetPostDate(qwk::PacketDate(in.now));
  h.SetPostTime(qwk::PacketTime(in.now));
  h.SetToName(StoredName(in.whole_to.empty() ? in.block.QwkTo : in.whole_to));
  // This is the sender as the packet gives it; PrepareReply replaces it when the uploader is
  // known.
  h.SetFromName(StoredName(in.block.QwkFrom));
  h.SetSubject(StoredSubject(in.whole_subject.empty() ? in.block.QwkSubject : in.whole_subject));
  return h;
}

}  // namespace importer
