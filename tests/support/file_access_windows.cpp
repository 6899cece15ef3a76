#include "support/file_access_windows.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include "platform/windows_host.h"

namespace testsupport {

using platform::WidePath;

void SetFileAccess(const std::string& path, const wchar_t* sid, unsigned long rights) {
  const std::wstring wide = WidePath(path);
  if (sid == nullptr) {
    ASSERT_EQ(
        ::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide.c_str()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr),
        static_cast<DWORD>(ERROR_SUCCESS));
    return;
  }
  PSID grantee = nullptr;
  ASSERT_TRUE(::ConvertStringSidToSidW(sid, &grantee));
  EXPLICIT_ACCESS_W entries[2] = {};
  entries[0].grfAccessPermissions = GENERIC_ALL;
  entries[0].grfAccessMode = SET_ACCESS;
  entries[0].Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  entries[0].Trustee.ptstrName = const_cast<wchar_t*>(L"CURRENT_USER");
  entries[1].grfAccessPermissions = rights;
  entries[1].grfAccessMode = SET_ACCESS;
  entries[1].Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entries[1].Trustee.ptstrName = static_cast<LPWSTR>(grantee);
  PACL acl = nullptr;
  ASSERT_EQ(::SetEntriesInAclW(2, entries, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(acl);
  ::LocalFree(grantee);
}

bool FileAccessHolds(const std::string& path, const wchar_t* sid) {
  PSID wanted = nullptr;
  if (!::ConvertStringSidToSidW(sid, &wanted)) return false;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool found = false;
  if (::GetNamedSecurityInfoW(WidePath(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS &&
      dacl != nullptr) {
    for (DWORD i = 0; i < dacl->AceCount && !found; ++i) {
      void* ace = nullptr;
      if (::GetAce(dacl, i, &ace) &&
          static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
        found = ::EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, wanted) != FALSE;
      }
    }
  }
  ::LocalFree(descriptor);
  ::LocalFree(wanted);
  return found;
}

}  // namespace testsupport
