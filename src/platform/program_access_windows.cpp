#include "platform/program_access_windows.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace platform {
namespace {

// Rights that let a holder change what the program does: its bytes, its
// access list, its owner.
constexpr ACCESS_MASK kChangeRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The running user's SID, in a buffer of its own.
std::vector<BYTE> RunningUser() {
  std::vector<BYTE> user;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return user;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> info(size);
  if (size != 0 && ::GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
    const PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
    user.resize(::GetLengthSid(sid));
    ::CopySid(static_cast<DWORD>(user.size()), user.data(), sid);
  }
  ::CloseHandle(token);
  return user;
}

bool IsInstallerService(PSID sid) {
  PSID installer = nullptr;
  if (!::ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1850343931-2766052808",
                                &installer)) {
    return false;
  }
  const bool same = ::EqualSid(sid, installer) != FALSE;
  ::LocalFree(installer);
  return same;
}

// Accounts whose control of the file is the machine's own or the sysop's.
bool IsTrusted(PSID sid, const std::vector<BYTE>& user) {
  if (!user.empty() && ::EqualSid(sid, const_cast<BYTE*>(user.data()))) return true;
  return ::IsWellKnownSid(sid, WinLocalSystemSid) ||
         ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
         ::IsWellKnownSid(sid, WinCreatorOwnerSid) || IsInstallerService(sid);
}

}  // namespace

ProgramFitness ProgramAccessFitness(HANDLE file) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return ProgramFitness::kForeignOwner;
  }
  const std::vector<BYTE> user = RunningUser();
  ProgramFitness fitness = ProgramFitness::kFit;
  if (owner == nullptr || !IsTrusted(owner, user)) {
    fitness = ProgramFitness::kForeignOwner;
  } else if (dacl == nullptr) {
    fitness = ProgramFitness::kWritableByOthers;
  } else {
    // Denials are not weighed against grants: a grant of a change right to
    // anyone else is enough to pass the file over.
    for (DWORD i = 0; i < dacl->AceCount && fitness == ProgramFitness::kFit; ++i) {
      void* ace = nullptr;
      if (!::GetAce(dacl, i, &ace)) continue;
      const auto* header = static_cast<ACE_HEADER*>(ace);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
        continue;
      }
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      const PSID grantee = &allowed->SidStart;
      if ((allowed->Mask & kChangeRights) != 0 && !::EqualSid(grantee, owner) &&
          !IsTrusted(grantee, user)) {
        fitness = ProgramFitness::kWritableByOthers;
      }
    }
  }
  ::LocalFree(descriptor);
  return fitness;
}

}  // namespace platform
