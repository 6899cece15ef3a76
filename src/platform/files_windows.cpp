// The Windows half of whole-file and directory operations. A "link" here is
// a symbolic link or a junction (a name-surrogate reparse point): what the
// POSIX half calls a link.
#include <windows.h>
#include <winternl.h>
// The program's own RemoveDirectory, not the macro for RemoveDirectoryW.
#undef RemoveDirectory

#include <algorithm>
#include <functional>

#include "platform/charset.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/host_file.h"
#include "platform/program_access_windows.h"
#include "platform/windows_host.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

 private:
  HANDLE h_;
};

bool IsLinkTag(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag);
}

// What an open handle is: a link (only when opened without following one),
// a directory, a plain file on a disk, or something else (a device).
EntryKind KindOfHandle(HANDLE h, bool* is_link) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) {
    // A device has no attributes to tell.
    return EntryKind::kOther;
  }
  if (IsLinkTag(info.FileAttributes, info.ReparseTag)) {
    if (is_link != nullptr) *is_link = true;
    return EntryKind::kOther;
  }
  if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kDirectory;
  return ::GetFileType(h) == FILE_TYPE_DISK ? EntryKind::kPlainFile : EntryKind::kOther;
}

// Opens a name only to look at it; follow says whether a link is followed.
HANDLE OpenToLookAt(const std::wstring& path, bool follow) {
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                       nullptr);
}

EntryKind KindOf(std::string_view dos_path, bool follow) {
  if (dos_path.empty()) return EntryKind::kNone;
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return EntryKind::kNone;
  const Handle h(OpenToLookAt(WidePath(host.path), follow));
  if (!h.valid()) return EntryKind::kNone;
  return KindOfHandle(h.get(), nullptr);
}

template <typename Op>
int OnHostPath(std::string_view dos_path, Op op) {
  NoteDirectoriesChanged();
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return host.error;
  if (!op(WidePath(host.path).c_str())) return DosErrorFromWin32(::GetLastError());
  return kDosOk;
}

// Directory calls answer a missing directory with "path not found", as DOS
// does.
template <typename Op>
int OnHostDirectory(std::string_view dos_path, Op op) {
  const int code = OnHostPath(dos_path, op);
  return code == kDosFileNotFound ? kDosPathNotFound : code;
}

// A directory opened without following a link, for erases relative to it.
// It is opened without sharing deletion, so while it is held nobody can
// rename or remove it and put something else in its place. Error: 3 for no
// plain directory.
int OpenDirectory(std::string_view dos_dir, HANDLE& dir) {
  const HostPath host = ResolveDosPath(dos_dir);
  if (host.error != 0) return host.error;
  HANDLE h = ::CreateFileW(WidePath(host.path).c_str(),
                           FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int code = DosErrorFromWin32(::GetLastError());
    return code == kDosFileNotFound ? kDosPathNotFound : code;
  }
  bool is_link = false;
  if (KindOfHandle(h, &is_link) != EntryKind::kDirectory) {
    ::CloseHandle(h);
    return kDosPathNotFound;
  }
  dir = h;
  return kDosOk;
}

// Erases the entry of that name in the open directory, opened relative to
// the directory's handle (never by a path that a link could redirect) and
// without following a link: 2 when there is none, 5 when it is no plain file.
int EraseRelative(HANDLE dir, const std::wstring& name) {
  if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) return kDosFileNotFound;
  UNICODE_STRING uname;
  uname.Buffer = const_cast<PWSTR>(name.c_str());
  uname.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  uname.MaximumLength = uname.Length;
  OBJECT_ATTRIBUTES oa;
  InitializeObjectAttributes(&oa, &uname, OBJ_CASE_INSENSITIVE, dir, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE h = nullptr;
  constexpr ULONG kSynchronousIo = 0x00000020;  // FILE_SYNCHRONOUS_IO_NONALERT
  const NTSTATUS status =
      ::NtCreateFile(&h, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &oa, &io, nullptr, 0,
                     kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT | kSynchronousIo, nullptr, 0);
  if (status < 0) {
    const ULONG err = ::RtlNtStatusToDosError(status);
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? kDosFileNotFound
                                                                      : DosErrorFromWin32(err);
  }
  const Handle file(h);
  if (KindOfHandle(file.get(), nullptr) != EntryKind::kPlainFile) return kDosAccessDenied;
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(file.get(), FileDispositionInfo, &dispose, sizeof dispose)) {
    return DosErrorFromWin32(::GetLastError());
  }
  return kDosOk;
}

// Names (code page 437) of a directory's entries that match the pattern and
// whose kind (a link counting as no plain file) passes wanted, in byte
// order; also their wide names.
struct Listed {
  std::string name;
  std::wstring wide;
};
std::vector<Listed> ListEntries(std::string_view dos_dir, std::string_view pattern,
                                const std::function<bool(bool plain)>& wanted) {
  std::vector<Listed> found;
  const HostPath host = ResolveDosPath(dos_dir.empty() ? std::string_view(".") : dos_dir);
  if (host.error != 0) return found;
  std::wstring spec = WidePath(host.path);
  if (!spec.empty() && spec.back() != L'\\' && spec.back() != L':') spec += L'\\';
  spec += L'*';
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(spec.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring wide = data.cFileName;
    if (wide == L"." || wide == L"..") continue;
    const bool plain = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                       !IsLinkTag(data.dwFileAttributes, data.dwReserved0);
    if (!wanted(plain)) continue;
    std::string name = HostTextToCp437(Utf8FromWide(wide));
    if (WildcardMatch(pattern, name)) found.push_back({std::move(name), wide});
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  std::sort(found.begin(), found.end(),
            [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return found;
}

std::vector<std::string> NamesOf(const std::vector<Listed>& listed) {
  std::vector<std::string> names;
  names.reserve(listed.size());
  for (const Listed& l : listed) names.push_back(l.name);
  return names;
}

// A final path as Windows gives it, without its "\\?\" prefix.
std::string WithoutLongPrefix(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    path = L"\\\\" + path.substr(8);
  } else if (path.starts_with(L"\\\\?\\")) {
    path = path.substr(4);
  }
  return Utf8FromWide(path);
}

}  // namespace

bool FileExists(std::string_view dos_path) {
  return KindOf(dos_path, true) == EntryKind::kPlainFile;
}

bool DirectoryExists(std::string_view dos_path) {
  return KindOf(dos_path, true) == EntryKind::kDirectory;
}

EntryKind EntryKindOf(std::string_view dos_path) {
  return KindOf(dos_path, false);
}

int HostRenameNoReplace(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING, Windows never renames over an
  // existing entry, as DOS never did.
  if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), 0))
    return DosErrorFromWin32(::GetLastError());
  return kDosOk;
}

int EraseFile(std::string_view dos_path) {
  return OnHostPath(dos_path, [](const wchar_t* p) { return ::DeleteFileW(p) != 0; });
}

int MakeDirectory(std::string_view dos_path) {
  return OnHostDirectory(dos_path,
                         [](const wchar_t* p) { return ::CreateDirectoryW(p, nullptr) != 0; });
}

int RemoveDirectory(std::string_view dos_path) {
  return OnHostDirectory(dos_path, [](const wchar_t* p) { return ::RemoveDirectoryW(p) != 0; });
}

int ChangeDirectory(std::string_view dos_path) {
  return OnHostDirectory(dos_path, [](const wchar_t* p) { return ::SetCurrentDirectoryW(p) != 0; });
}

int DirectoryForChild(std::string_view dos_path, std::string& host_dir) {
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return host.error;
  // The same checks as a change into it: it exists and is a directory.
  const std::wstring wide = WidePath(host.path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const int code = DosErrorFromWin32(::GetLastError());
    return code == kDosFileNotFound ? kDosPathNotFound : code;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return kDosPathNotFound;
  host_dir = AbsoluteHostPath(host.path);
  return kDosOk;
}

std::string CurrentDirectory() {
  const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return ".";
  std::wstring buf(n, L'\0');
  const DWORD used = ::GetCurrentDirectoryW(n, buf.data());
  if (used == 0 || used >= n) return ".";
  buf.resize(used);
  return HostTextToCp437(Utf8FromWide(buf));
}

std::string AbsoluteHostPath(const std::string& host_path) {
  const std::wstring wide = WidePath(host_path);
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return host_path;
  std::wstring buf(n, L'\0');
  const DWORD used = ::GetFullPathNameW(wide.c_str(), n, buf.data(), nullptr);
  if (used == 0 || used >= n) return host_path;
  buf.resize(used);
  return Utf8FromWide(buf);
}

std::vector<std::string> ListFiles(std::string_view dos_dir, std::string_view pattern) {
  return NamesOf(ListEntries(dos_dir, pattern, [](bool plain) { return plain; }));
}

std::vector<std::string> ListOtherEntries(std::string_view dos_dir, std::string_view pattern) {
  return NamesOf(ListEntries(dos_dir, pattern, [](bool plain) { return !plain; }));
}

int EraseFileInDirectory(std::string_view dos_dir, std::string_view name) {
  NoteDirectoriesChanged();
  HANDLE h = nullptr;
  const int code = OpenDirectory(dos_dir, h);
  if (code != kDosOk) return code;
  const Handle dir(h);
  // The file system finds the name case-blind itself.
  return EraseRelative(dir.get(), WideFromUtf8(Cp437ToHostName(name)));
}

int EraseFilesInDirectory(std::string_view dos_dir,
                          const std::function<bool(std::string_view name)>& wanted) {
  NoteDirectoriesChanged();
  HANDLE h = nullptr;
  const int code = OpenDirectory(dos_dir, h);
  if (code != kDosOk) return code;
  const Handle dir(h);
  // The names are gathered first; each erase is made relative to the held
  // directory and looks at its entry again, so a name listed as a plain file
  // that is something else by now is left.
  int result = kDosOk;
  for (const Listed& entry : ListEntries(dos_dir, "*", [](bool plain) { return plain; })) {
    if (!wanted(entry.name)) continue;
    const int erased = EraseRelative(dir.get(), entry.wide);
    if (erased != kDosOk && erased != kDosFileNotFound) result = erased;
  }
  return result;
}

ProgramFile CheckProgramFile(std::string_view dos_path) {
  ProgramFile result;
  if (dos_path.empty()) return result;
  const HostPath host = ResolveDosPath(dos_path);
  if (host.error != 0) return result;
  const std::wstring wide = WidePath(host.path);
  if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return result;
  result.path = HostTextToCp437(host.path);
  // Followed to what it leads to: only a plain file on a disk is run, by its
  // final path, and only one that no one but the running user and the
  // machine's own accounts may change.
  const Handle h(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid() || KindOfHandle(h.get(), nullptr) != EntryKind::kPlainFile) {
    result.fitness = ProgramFitness::kNotPlainExecutable;
    return result;
  }
  if (const ProgramFitness access = ProgramAccessFitness(h.get()); access != ProgramFitness::kFit) {
    result.fitness = access;
    return result;
  }
  const DWORD n = ::GetFinalPathNameByHandleW(h.get(), nullptr, 0, FILE_NAME_NORMALIZED);
  std::wstring final_path(n, L'\0');
  const DWORD used =
      n == 0 ? 0 : ::GetFinalPathNameByHandleW(h.get(), final_path.data(), n, FILE_NAME_NORMALIZED);
  if (used == 0 || used >= n) {
    result.fitness = ProgramFitness::kNotPlainExecutable;
    return result;
  }
  final_path.resize(used);
  result.fitness = ProgramFitness::kFit;
  result.path = HostTextToCp437(WithoutLongPrefix(final_path));
  return result;
}

}  // namespace platform
