/*
 * Converts text between UTF-8 and the wide characters of Windows calls, and turns Windows error
 * codes into the DOS codes the program works with. Both conversions call the Windows function
 * twice, first with no buffer to learn the length, then to fill a string of just that size.
 */
#include <windows.h>

#include "platform/dos_error.h"
#include "platform/windows_host.h"

namespace platform {

// Empty text returns early because the Windows call reports a length of 0 as an error.
std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) {
    // Not UTF-8 (bytes taken byte for byte from a name that was none): each
    // byte as the character of its code.
    return std::wstring(utf8.begin(), utf8.end());
  }
  // The source length is passed explicitly, so n counts no terminating null and the string needs
  // no trimming.
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  // A failed conversion gives an empty string, which a caller cannot tell from empty input.
  if (n <= 0) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                        nullptr, nullptr);
  return utf8;
}

std::wstring WidePath(std::string_view host_path) {
  std::wstring wide = WideFromUtf8(host_path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// Only ERROR_SUCCESS gives kDosOk. A code not listed falls through to access denied, so an unknown
// failure is never taken for success.
int DosErrorFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
      return kDosOk;
    case ERROR_FILE_NOT_FOUND:
      return kDosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
      return kDosPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kDosTooManyOpenFiles;
    // Kept apart from sharing violations, which end in the default, so that a caller can tell a
    // held lock from a refused open.
    case ERROR_LOCK_VIOLATION:
      return kDosLockViolation;
    case ERROR_HANDLE_EOF:
      return kDosReadPastEnd;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
      return kDosWriteFailed;
    // The number is the same in Windows and DOS.
    case ERROR_INVALID_HANDLE:
      return 6;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kDosNotEnoughMemory;
    default:
      // Access denied, sharing violations, names that exist, write
      // protection: the program sees what DOS gave for a refused call.
      return kDosAccessDenied;
  }
}

}  // namespace platform
