// The host-independent part of DOS path handling: joining names to
// directories.
#include "platform/dos_path.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::string WithFinalBackslash(std::string_view dos_dir, SeparatorsAtEnd counted) {
  std::string path(dos_dir);
  const bool ends_in_one =
      !path.empty() &&
      (counted == SeparatorsAtEnd::kBackslash ? path.back() == '\\' : IsSeparator(path.back()));
  if (!ends_in_one) path += '\\';
  return path;
}

std::string JoinDosPath(std::string_view dos_dir, std::string_view name) {
  return WithFinalBackslash(dos_dir, SeparatorsAtEnd::kBackslashOrSlash) + std::string(name);
}

}  // namespace platform
