/*
 * Opens a packed archive and compares its members with what the export recorded. MESSAGES.DAT is
 * walked from header to header, which yields the list of headers that the records of each index
 * file are then looked up in; the text files must match byte for byte, and CONTROL.DAT must list
 * each area that has records. The result of each step is a fault text, empty when there is none,
 * and the first fault ends the check. The messages have to come first, since the index checks rest
 * on their headers.
 */
#include "export/packet_check.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <optional>
#include <span>
#include <vector>

#include "archiver/zip_reader.h"
#include "export/index_files.h"
#include "export/packet_files.h"
#include "qwk/mbf.h"
#include "qwk/ndx_record.h"
#include "qwk/qwk_header_block.h"
#include "text/text_helpers.h"

namespace exporter {
namespace {

constexpr std::size_t kBlock = qwk::kQwkBlockSize;
// Offsets in a header block count from 0.
constexpr std::size_t kToAt = 21;
constexpr std::size_t kToWidth = 25;
constexpr std::size_t kBlockCountAt = 116;
constexpr std::size_t kBlockCountWidth = 6;
constexpr std::size_t kActiveAt = 122;
constexpr std::size_t kConferenceAt = 123;
// An area line with this name does not count as listing its conference.
constexpr std::string_view kEmptyArea = "*-Empty-*";

struct HeaderSeen {
  std::uint32_t block;  // 1-based block number in MESSAGES.DAT
  std::uint16_t conference;
  bool to_user;
};

// The block count of a header block: digits, left-justified, blank-filled;
// nullopt for anything else or 0.
std::optional<std::uint32_t> BlockCount(const std::uint8_t* block) {
  const std::string_view field(reinterpret_cast<const char*>(block + kBlockCountAt),
                               kBlockCountWidth);
  // Without a blank, find gives npos and the minimum makes it the full width: "255   " has 3
  // digits, "123456" has 6.
  const std::size_t digits = std::min(field.find(' '), field.size());
  if (field.find_first_not_of(' ', digits) != std::string_view::npos) return std::nullopt;
  std::uint32_t count = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + digits, count);
  // Comparing end refuses a field such as "12x", where parsing stops early; a blank field already
  // fails to parse. A count of 0 is refused because it would leave next_header_ on the same block.
  if (error != std::errc() || end != field.data() + digits || count == 0) return std::nullopt;
  return count;
}

// MESSAGES.DAT as it streams past: the header block of each message found
// where the blocks of the one before end, from block 2 on (block 1 is the
// producer's).
class MessagesWalk {
 public:
  // messages: how many the export wrote, room made for their headers at once.
  MessagesWalk(std::string_view user_key, std::size_t messages) : user_key_(user_key) {
    headers_.reserve(messages);
  }

  // Accepts pieces of any size. With a first piece of 300 bytes, bytes 0 to 127 are skipped and
  // the header at 128 is read; if its count is 3, next_header_ becomes 128 + 384 = 512, and the
  // rest of this piece and the start of the next are passed over until there.
  void Take(std::span<const std::uint8_t> piece) {
    std::size_t at = 0;
    while (fault_.empty() && at < piece.size()) {
      const std::uint64_t here = position_ + at;
      // Between headers nothing is looked at: the walk jumps to the next header or to the end of
      // the piece, whichever comes first.
      if (partial_size_ == 0 && here < next_header_) {
        at += static_cast<std::size_t>(
            std::min<std::uint64_t>(next_header_ - here, piece.size() - at));
        continue;
      }
      const std::size_t take = std::min(kBlock - partial_size_, piece.size() - at);
      // A header lying whole in the piece is read in place; one split between pieces is gathered
      // in partial_ until its 128 bytes are complete.
      if (partial_size_ == 0 && take == kBlock) {
        Header(piece.data() + at);
      } else {
        std::copy_n(piece.data() + at, take, partial_.data() + partial_size_);
        partial_size_ += take;
        if (partial_size_ == kBlock) {
          // Cleared before the next turn, so that the skipping of text blocks can start again.
          partial_size_ = 0;
          Header(partial_.data());
        }
      }
      at += take;
    }
    // Moved once the loop is done, because positions inside the loop are position_ plus the offset
    // in the piece.
    position_ += piece.size();
  }

  std::string Finish(std::uint64_t size) {
    if (!fault_.empty()) return fault_;
    // The messages fit when the last one ends exactly at the end of the file. A packet without
    // messages passes as well: its size of 128 equals the starting value of next_header_.
    if (size % kBlock != 0) return "not whole blocks";
    if (next_header_ != size) return "last message cut short";
    return {};
  }

  // Leaves the walk without its headers, so it is called once, after Finish.
  std::vector<HeaderSeen> TakeHeaders() { return std::move(headers_); }

 private:
  void Header(const std::uint8_t* block) {
    // The byte offset as a block number from 1: offset 128 is block 2.
    const auto number = static_cast<std::uint32_t>(next_header_ / kBlock + 1);
    const std::optional<std::uint32_t> count = BlockCount(block);
    if (!count || block[kActiveAt] != qwk::kQwkActiveMark) {
      fault_ = "block " + std::to_string(number) + " is no message header";
      return;
    }
    const std::string_view to(reinterpret_cast<const char*>(block + kToAt), kToWidth);
    headers_.push_back(
        {number, static_cast<std::uint16_t>(block[kConferenceAt] | block[kConferenceAt + 1] << 8),
         NamesUser(to, user_key_)});
    // The count includes the header block itself, so adding it lands on the next header. It may
    // point past the end of the file, which Finish then reports.
    next_header_ += std::uint64_t{*count} * kBlock;
  }

  // A view, so the key it was made from must outlive the walk.
  std::string_view user_key_;
  std::uint64_t position_ = 0;
  std::uint64_t next_header_ = kBlock;  // byte offset of the next header block
  std::array<std::uint8_t, kBlock> partial_{};
  std::size_t partial_size_ = 0;
  std::vector<HeaderSeen> headers_;
  std::string fault_;
};

// The header at a block, looked for from the one found before: an index
// file's records come in the order of the messages, a few headers apart, so
// a search that gallops on from there touches little memory. A record
// before the last one found starts the search afresh.
class HeaderFinder {
 public:
  explicit HeaderFinder(const std::vector<HeaderSeen>& headers) : headers_(headers) {}

  // Relies on the headers being in ascending block order, as the walk collects them. Returns null
  // when no header starts at that block, and then keeps its place for the next search.
  const HeaderSeen* At(std::uint32_t block) {
    if (from_ >= headers_.size() || headers_[from_].block > block) from_ = 0;
    std::size_t low = from_;  // headers_[low].block <= block, or low is the end
    std::size_t step = 1;
    // The stride doubles with each hit. With headers at 2, 5, 8, 11, 14, 17, 20 and 23 and block
    // 17 wanted, low goes 0, 1, 3; the next probe, index 7, holds 23 and ends the loop, leaving
    // indexes 3 to 7 to search.
    while (low + step < headers_.size() && headers_[low + step].block <= block) {
      low += step;
      step *= 2;
    }
    const auto first = headers_.begin() + static_cast<std::ptrdiff_t>(low);
    const auto last =
        headers_.begin() + static_cast<std::ptrdiff_t>(std::min(headers_.size(), low + step + 1));
    const auto it = std::lower_bound(
        first, last, block, [](const HeaderSeen& h, std::uint32_t b) { return h.block < b; });
    if (it == last || it->block != block) return nullptr;
    from_ = static_cast<std::size_t>(it - headers_.begin());
    return &*it;
  }

 private:
  const std::vector<HeaderSeen>& headers_;
  std::size_t from_ = 0;
};

// The fault of one index file's records, empty when each points at a header
// block; area: the area whose file it is, or nullopt for PERSONAL.NDX.
std::string CheckIndexRecords(const std::vector<std::uint8_t>& bytes,
                              const std::vector<HeaderSeen>& headers,
                              std::optional<std::uint8_t> area) {
  // A partial record at the end is refused first, so the loop below can read each record at its
  // full size.
  if (bytes.size() % qwk::NdxRecord::kSize != 0) return "not whole records";
  HeaderFinder finder(headers);
  for (std::size_t i = 0; i < bytes.size() / qwk::NdxRecord::kSize; ++i) {
    const std::uint8_t* r = bytes.data() + i * qwk::NdxRecord::kSize;
    auto entry = [i] { return "entry " + std::to_string(i + 1); };  // built only for a fault
    // The first four bytes hold the block number as a floating-point value; one that cannot be
    // converted is treated like a number at which no header lies.
    const std::optional<std::uint32_t> block = qwk::MbfSingleValue({r[0], r[1], r[2], r[3]});
    const HeaderSeen* header = block ? finder.At(*block) : nullptr;
    if (header == nullptr) return entry() + " at no message";
    const std::uint8_t conference = r[4];
    // An area's file needs both the record's byte and the header's full conference to equal the
    // area. PERSONAL.NDX spans areas, so there the byte is compared with the low byte of the
    // header's conference (300 gives 44), and the message must be to the user.
    if (area ? (conference != *area || header->conference != *area)
             : (conference != (header->conference & 0xFF) || !header->to_user)) {
      return entry() + (area ? " at another area's message" : " at a message not to the user");
    }
  }
  return {};
}

// A line end at the very end of the text adds no empty line after it, while a last line without
// one still counts. The lines are views into text.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view s) {
  Number n{};
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole string must be the number: an empty string, trailing characters or a value too large
  // for the type all give nullopt.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// The conferences CONTROL.DAT's area lines list with a name of their own:
// line 11 the number of areas after conference 0, then a number line and a
// name line for each.
std::optional<std::bitset<256>> ListedConferences(std::string_view control) {
  constexpr std::size_t kCountLine = 10;
  const std::vector<std::string_view> lines = Lines(control);
  if (lines.size() <= kCountLine) return std::nullopt;
  const std::optional<unsigned> defined = NumberOf<unsigned>(lines[kCountLine]);
  if (!defined || (lines.size() - kCountLine - 1) / 2 < std::size_t{*defined} + 1)
    return std::nullopt;
  std::bitset<256> listed;
  for (std::size_t i = 0; i <= *defined; ++i) {
    const std::optional<unsigned> number = NumberOf<unsigned>(lines[kCountLine + 1 + 2 * i]);
    if (!number) return std::nullopt;
    // Numbers from 256 up have no bit in the set and are passed over without a fault.
    if (*number < listed.size() && lines[kCountLine + 2 + 2 * i] != kEmptyArea) listed.set(*number);
  }
  return listed;
}

class PacketReading {
 public:
  explicit PacketReading(const PacketWritten& written) : written_(written) {}

  std::string Check(std::string_view qwk_path) {
    if (std::string fault = zip_.Open(qwk_path); !fault.empty()) return "archive: " + fault;
    if (std::string fault = CheckMessages(); !fault.empty()) return fault;
    for (std::size_t area = 0; area < written_.AreaRecords.size(); ++area) {
      const auto a = static_cast<std::uint8_t>(area);
      // An area without records is not looked for in the archive.
      if (written_.AreaRecords[area] == 0) continue;
      if (std::string fault = CheckIndex(AreaIndexName(a), written_.AreaRecords[area], a);
          !fault.empty())
        return fault;
    }
    // This file is checked even with no records: it may then be missing or empty, but not hold
    // data.
    if (std::string fault = CheckIndex("PERSONAL.NDX", written_.PersonalRecords, std::nullopt);
        !fault.empty())
      return fault;
    if (std::string fault = CheckText("CONTROL.DAT", written_.ControlText); !fault.empty())
      return fault;
    if (written_.Extended) {
      if (std::string fault = CheckText(std::string(kToReaderFileName), written_.ToReaderText);
          !fault.empty())
        return fault;
      if (std::string fault = CheckText(std::string(kDoorIdFileName), written_.DoorIdText);
          !fault.empty())
        return fault;
    }
    return CheckAreaLines();
  }

 private:
  // The member of that name, case-blind; a fault when there is none (and
  // the file was not empty) or more than one.
  std::string Find(const std::string& name, std::uint64_t size, const archiver::ZipMember*& found) {
    found = nullptr;
    // Filled at the first call and kept, so it must follow Open. The names asked for have to be
    // upper case themselves, since they are compared as given.
    if (upper_names_.empty()) {
      for (const archiver::ZipMember& m : zip_.Members())
        upper_names_.push_back(text::UpperCase(m.name));
    }
    for (std::size_t i = 0; i < upper_names_.size(); ++i) {
      if (upper_names_[i] != name) continue;
      // The loop runs on after a match so that a second member of the same name is noticed.
      if (found != nullptr) return name + " twice in the archive";
      found = &zip_.Members()[i];
    }
    if (found == nullptr && size != 0) return name + " missing";
    return {};
  }

  // The member's whole data, which may be no larger than written.
  std::string Read(const std::string& name, std::uint64_t size, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    const archiver::ZipMember* member = nullptr;
    // No fault and no member means that nothing was written and nothing is there, so bytes stays
    // empty.
    if (std::string fault = Find(name, size, member); !fault.empty() || member == nullptr)
      return fault;
    // The smaller of the two sizes bounds the memory reserved, whatever size the archive states
    // for the member.
    bytes.reserve(static_cast<std::size_t>(std::min(member->size, size)));
    const std::string fault = zip_.ReadMember(*member, size, [&](std::span<const std::uint8_t> p) {
      bytes.insert(bytes.end(), p.begin(), p.end());
    });
    if (!fault.empty()) return name + ": " + fault;
    if (bytes.size() != size) return name + ": not as written";
    return {};
  }

  std::string CheckMessages() {
    constexpr std::string_view kName = "MESSAGES.DAT";
    const archiver::ZipMember* member = nullptr;
    if (std::string fault = Find(std::string(kName), written_.MessagesSize, member);
        !fault.empty() || member == nullptr)
      return fault;
    std::size_t messages = 0;
    // The sum over the areas serves to reserve room for the headers; it is not compared with the
    // number found.
    for (const std::uint32_t records : written_.AreaRecords) messages += records;
    MessagesWalk walk(written_.UserKey, messages);
    std::uint64_t size = 0;
    std::string fault =
        zip_.ReadMember(*member, written_.MessagesSize, [&](std::span<const std::uint8_t> piece) {
          size += piece.size();
          walk.Take(piece);
        });
    // The size is compared before Finish, so a file of the wrong length is reported as such rather
    // than as a cut message.
    if (fault.empty() && size != written_.MessagesSize) fault = "not as written";
    if (fault.empty()) fault = walk.Finish(size);
    if (!fault.empty()) return std::string(kName) + ": " + fault;
    // CheckIndex looks its records up in this list.
    headers_ = walk.TakeHeaders();
    return {};
  }

  std::string CheckIndex(const std::string& name, std::uint32_t records,
                         std::optional<std::uint8_t> area) {
    std::vector<std::uint8_t> bytes;
    if (std::string fault = Read(name, std::uint64_t{records} * qwk::NdxRecord::kSize, bytes);
        !fault.empty())
      return fault;
    const std::string fault = CheckIndexRecords(bytes, headers_, area);
    return fault.empty() ? fault : name + ": " + fault;
  }

  std::string CheckText(const std::string& name, std::string_view text) {
    std::vector<std::uint8_t> bytes;
    if (std::string fault = Read(name, text.size(), bytes); !fault.empty()) return fault;
    // Read has already made sure that both have the same length, so the comparison cannot run past
    // the end of text.
    if (!bytes.empty() && !std::equal(bytes.begin(), bytes.end(), text.begin()))
      return name + ": not as written";
    return {};
  }

  std::string CheckAreaLines() {
    // Reads the expected text, which CheckText has by now found equal to the one in the archive.
    const std::optional<std::bitset<256>> listed = ListedConferences(written_.ControlText);
    if (!listed) return "CONTROL.DAT: area lines damaged";
    for (std::size_t area = 0; area < written_.AreaRecords.size(); ++area) {
      if (written_.AreaRecords[area] != 0 && !listed->test(area))
        return "CONTROL.DAT lists no area for " + AreaIndexName(static_cast<std::uint8_t>(area));
    }
    return {};
  }

  // Held by reference, so it must outlive the check.
  const PacketWritten& written_;
  archiver::ZipReader zip_;
  std::vector<std::string> upper_names_;  // the members' names upper-cased, in their order
  std::vector<HeaderSeen> headers_;
};

}  // namespace

std::string CheckPacket(std::string_view qwk_path, const PacketWritten& written) {
  // The reader lives for this one call, so neither names nor headers carry over to another packet.
  return PacketReading(written).Check(qwk_path);
}

}  // namespace exporter
