// The Windows half of the zip readers: there is no system unzip, so libzip
// reads alone.
#include "support/zip_reader.h"

namespace testsupport {

std::optional<std::pair<bool, std::string>> UnzipTest(const std::string&) {
  return std::nullopt;
}

std::optional<std::vector<std::string>> UnzipListing(const std::string&) {
  return std::nullopt;
}

std::optional<std::string> UnzipMember(const std::string&, const std::string&) {
  return std::nullopt;
}

}  // namespace testsupport
