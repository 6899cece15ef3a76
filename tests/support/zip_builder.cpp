#include "support/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace testsupport {
namespace {

std::string Deflated(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  return out;
}

void AddWord(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void AddDword(std::string& s, std::uint32_t v) {
  AddWord(s, v & 0xFFFF);
  AddWord(s, v >> 16);
}

}  // namespace

void PutWord(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void PutDword(std::string& bytes, std::size_t at, std::uint32_t value) {
  PutWord(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  PutWord(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

BuiltZip BuildZip(const std::vector<ZipBuildMember>& members) {
  BuiltZip zip;
  std::string directory;
  for (const ZipBuildMember& m : members) {
    const std::string packed = m.deflate ? Deflated(m.data) : m.data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    const std::uint16_t method = m.deflate ? 8 : 0;
    const auto offset = static_cast<std::uint32_t>(zip.bytes.size());
    zip.local_offsets.push_back(offset);
    auto fields = [&](std::string& s) {
      AddWord(s, 20);  // version needed
      AddWord(s, 0);   // flags
      AddWord(s, method);
      AddDword(s, 0);  // time and date
      AddDword(s, crc);
      AddDword(s, static_cast<std::uint32_t>(packed.size()));
      AddDword(s, static_cast<std::uint32_t>(m.data.size()));
      AddWord(s, static_cast<std::uint32_t>(m.name.size()));
      AddWord(s, 0);  // extra
    };
    AddDword(zip.bytes, 0x04034B50);
    fields(zip.bytes);
    zip.bytes += m.name + packed;

    zip.directory_entries.push_back(directory.size());
    AddDword(directory, 0x02014B50);
    AddWord(directory, 20);  // version made by
    fields(directory);
    AddWord(directory, 0);   // comment
    AddWord(directory, 0);   // disk
    AddWord(directory, 0);   // internal attributes
    AddDword(directory, 0);  // external attributes
    AddDword(directory, offset);
    directory += m.name;
  }
  zip.directory_offset = zip.bytes.size();
  for (std::size_t& e : zip.directory_entries) e += zip.directory_offset;
  zip.bytes += directory;
  zip.end_offset = zip.bytes.size();
  AddDword(zip.bytes, 0x06054B50);
  AddWord(zip.bytes, 0);
  AddWord(zip.bytes, 0);
  AddWord(zip.bytes, static_cast<std::uint32_t>(members.size()));
  AddWord(zip.bytes, static_cast<std::uint32_t>(members.size()));
  AddDword(zip.bytes, static_cast<std::uint32_t>(directory.size()));
  AddDword(zip.bytes, static_cast<std::uint32_t>(zip.directory_offset));
  AddWord(zip.bytes, 0);
  return zip;
}

}  // namespace testsupport
