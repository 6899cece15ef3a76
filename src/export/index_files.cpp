#include "export/index_files.h"

#include <algorithm>
#include <span>

#include "export/packet_files.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/run_error.h"
#include "text/text_helpers.h"

namespace exporter {
namespace {

void CreateOrEnd(platform::OutputFile& file, const std::string& path) {
  const int error = file.Create(path);
  if (error != 0) platform::RunTimeError(error, path, "cannot create the index file");
}

// Area index files left in the target directory by an earlier run (one
// whose archiver failed, say) point into an older MESSAGES.DAT, and the
// archiver packs every ???.NDX it finds: they go before this run writes.
void EraseLeftoverAreaIndexes(const std::string& target_dir) {
  for (const std::string& name : platform::ListFiles(target_dir, "???.NDX")) {
    if (!IsAreaIndexName(name)) continue;
    const int error = platform::EraseFile(target_dir + name);
    if (error != 0) platform::RunTimeError(error, target_dir + name, "cannot erase the index file");
  }
}

}  // namespace

// Compared without building the trimmed text: this runs once for every
// exported message.
bool NamesUser(std::string_view name, std::string_view user_key) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  if (name.size() != user_key.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (text::UpperChar(static_cast<unsigned char>(name[i])) !=
        static_cast<unsigned char>(user_key[i])) {
      return false;
    }
  }
  return true;
}

std::string AreaIndexName(std::uint8_t area) {
  std::string digits = std::to_string(area);
  return std::string(3 - digits.size(), '0') + digits + ".NDX";
}

void IndexFiles::BeginIndexFiles(std::string_view target_dir, std::string_view user_name) {
  unwritten_ = false;
  target_dir_ = target_dir;
  user_key_ = text::MatchKey(user_name);
  slots_.assign(kAreas * kSlotSize, 0);
  pending_.fill(0);
  written_this_run_.reset();
  records_.fill(0);
  personal_records_ = 0;
  EraseLeftoverAreaIndexes(target_dir_);
  CreateOrEnd(personal_file_, target_dir_ + "PERSONAL.NDX");
}

void IndexFiles::BeginUnwritten() {
  unwritten_ = true;
  slots_.clear();
  pending_.fill(0);
}

void IndexFiles::WritePiece(std::uint8_t area) {
  if (pending_[area] == 0) return;
  const std::string path = target_dir_ + AreaIndexName(area);
  platform::OutputFile file;
  if (!written_this_run_[area]) {
    written_this_run_[area] = true;
    CreateOrEnd(file, path);
  } else if (file.OpenForAppend(path) != 0) {
    CreateOrEnd(file, path);
  }
  file.Write(std::span<const std::uint8_t>(&slots_[area * kSlotSize],
                                           pending_[area] * qwk::NdxRecord::kSize));
  file.Close();
  pending_[area] = 0;
}

void IndexFiles::AddIndexEntries(std::uint32_t header_block_number, std::uint8_t area,
                                 std::string_view qwk_to) {
  if (unwritten_) return;
  const qwk::NdxRecord record{header_block_number, area};
  const auto bytes = record.Encode();
  std::copy(bytes.begin(), bytes.end(),
            &slots_[area * kSlotSize + pending_[area] * qwk::NdxRecord::kSize]);
  ++records_[area];
  if (++pending_[area] == kAreaPieceRecords) WritePiece(area);
  if (NamesUser(qwk_to, user_key_)) {
    personal_file_.Write(bytes);
    ++personal_records_;
  }
}

void IndexFiles::EndIndexFiles() {
  if (unwritten_) return;
  // Most area files are new here, all in one burst: one look at the target
  // directory serves them all.
  const platform::DirectorySnapshot target(target_dir_);
  for (std::size_t area = 0; area < pending_.size(); ++area) {
    WritePiece(static_cast<std::uint8_t>(area));
  }
  personal_file_.Close();
}

}  // namespace exporter
