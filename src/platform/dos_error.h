// DOS error codes as the rest of the program sees them. Every host failure is
// mapped to one of these in one place (DosErrorFromErrno), so callers compare
// against the codes a DOS program would have seen.
#pragma once

namespace platform {

inline constexpr int kDosOk = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosNotEnoughMemory = 8;  // also DOS EXEC's answer for no room
inline constexpr int kDosInvalidFormat = 11;   // DOS EXEC: no program it can run
inline constexpr int kDosInvalidFunction = 1;  // also: no lock support
inline constexpr int kDosLockViolation = 33;
inline constexpr int kDosReadPastEnd = 100;
inline constexpr int kDosWriteFailed = 101;
inline constexpr int kDosFileNotOpen = 103;
// Not a DOS or input/output failure but a fault of the program: a record
// buffer whose size is not the record size the file was bound with. The DOS
// run-time kept the codes from 200 on for faults of the program itself, and
// 204 ("invalid pointer operation") for a routine handed memory that is not
// what it works on, the nearest kin of a buffer that is not a record of the
// file. Nothing else in the program ends with 204.
inline constexpr int kDosRecordSizeMismatch = 204;

// Maps a host errno to the nearest DOS error code (the POSIX half; the
// Windows half maps its error codes in windows_host.h).
int DosErrorFromErrno(int err);

}  // namespace platform
