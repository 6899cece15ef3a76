// What the Windows half of the host layer shares: text between UTF-8 and the
// wide characters of the Windows calls, and the DOS code of a Windows error.
// Host paths are UTF-8 inside the program on every host; they become wide
// only at the Windows call.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// A host path for a Windows call: wide, every "/" a "\" (the calls that take
// a name relative to an open directory know no other separator).
std::wstring WidePath(std::string_view host_path);

// The DOS code of a Windows error (GetLastError): the Windows codes below 90
// are DOS's own; the rest are mapped to the nearest one.
int DosErrorFromWin32(unsigned long error);

}  // namespace platform
