#include "export/index_files.h"

#include "export/mbf.h"
#include "platform/run_error.h"
#include "text/text_helpers.h"

namespace qwk {
namespace {

// The form in which a name is compared for PERSONAL.NDX.
std::string NameKey(std::string_view name) {
  return text::UpperCase(text::TrimBlanks(name));
}

void CreateOrEnd(platform::OutputFile& file, const std::string& path) {
  const int error = file.Create(path);
  if (error != 0) platform::RunTimeError(error, path, "cannot create the index file");
}

}  // namespace

std::array<std::uint8_t, NdxRecord::kSize> NdxRecord::Encode() const {
  const std::array<std::uint8_t, 4> number = MbfSingle(NdxBlockNumber);
  return {number[0], number[1], number[2], number[3], NdxConference};
}

std::string AreaIndexName(std::uint8_t area) {
  std::string digits = std::to_string(area);
  return std::string(3 - digits.size(), '0') + digits + ".NDX";
}

void IndexFiles::BeginIndexFiles(std::string_view target_dir, std::string_view user_name) {
  target_dir_ = target_dir;
  user_key_ = NameKey(user_name);
  open_area_index_.clear();
  opened_this_run_.reset();
  CreateOrEnd(personal_file_, target_dir_ + "PERSONAL.NDX");
}

void IndexFiles::OpenAreaFile(std::uint8_t area) {
  area_file_.Close();
  open_area_index_ = AreaIndexName(area);
  const std::string path = target_dir_ + open_area_index_;
  if (!opened_this_run_[area]) {
    opened_this_run_[area] = true;
    CreateOrEnd(area_file_, path);
  } else if (area_file_.OpenForAppend(path) != 0) {
    CreateOrEnd(area_file_, path);
  }
}

void IndexFiles::AddIndexEntries(std::uint32_t header_block_number, std::uint8_t area,
                                 std::string_view qwk_to) {
  const NdxRecord record{header_block_number, area};
  const auto bytes = record.Encode();
  if (AreaIndexName(area) != open_area_index_) OpenAreaFile(area);
  area_file_.Write(bytes);
  if (NameKey(qwk_to) == user_key_) personal_file_.Write(bytes);
}

void IndexFiles::EndIndexFiles(bool any_exported) {
  // An area file is open only when something was exported; closing it in
  // every case makes sure no buffered record is ever left behind.
  (void)any_exported;
  area_file_.Close();
  open_area_index_.clear();
  personal_file_.Close();
}

}  // namespace qwk
