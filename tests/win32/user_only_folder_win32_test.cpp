// The user-only folder's access list as the system reads it back, and an
// existing folder that is never taken over.
#include "startup/user_only_folder.h"
#include "startup/user_only_folder_win32.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrx {
namespace {

std::wstring TempName(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
}

std::vector<BYTE> CurrentUserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  return std::vector<BYTE>(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
}

// Wine does not keep a folder's access list: it reads one back from the Unix
// mode, always with an entry for SYSTEM in front of the owner's.
bool RunsOnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool IsLocalSystem(PSID sid) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
  const bool same = EqualSid(sid, system) != FALSE;
  FreeSid(system);
  return same;
}

struct Dacl {
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  explicit Dacl(const std::wstring& path) {
    GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                          nullptr, &descriptor);
  }
  ~Dacl() { LocalFree(descriptor); }
};

struct EntryCount {
  int user = 0;
  int other = 0;  // neither the user nor (on Wine) SYSTEM
};

EntryCount CountEntries(const std::wstring& path) {
  EntryCount count;
  Dacl dacl(path);
  if (dacl.acl == nullptr) return count;
  std::vector<BYTE> user = CurrentUserSid();
  for (WORD i = 0; i < dacl.acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl.acl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = reinterpret_cast<PSID>(&allowed->SidStart);
    if (RunsOnWine() && IsLocalSystem(sid)) continue;
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(sid, user.data())) {
      ++count.user;
    } else {
      ++count.other;
    }
  }
  return count;
}

TEST(UserOnlyFolderTest, FolderHasOneEntryForTheCurrentUser) {
  const std::wstring path = TempName(L"qrx-user-only-");
  RemoveDirectoryW(path.c_str());
  ASSERT_EQ(CreateUserOnlyFolder(std::u16string(path.begin(), path.end())), FolderCreation::Created);
  EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  const EntryCount count = CountEntries(path);
  EXPECT_EQ(count.user, 1);
  EXPECT_EQ(count.other, 0);  // nobody else: not Everyone, not the users group
  RemoveDirectoryW(path.c_str());
}

TEST(UserOnlyFolderTest, ParentsInheritableEntriesStayOut) {
  // The system adds the inheritable entries of the folder a new folder is
  // made in to any access list that is not protected; Wine keeps no lists,
  // so the descriptor the folder is created with is what can be checked here.
  std::vector<BYTE> user = CurrentUserSid();
  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = GENERIC_ALL;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(user.data());
  PACL acl = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &entry, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(InitUserOnlyDescriptor(descriptor, acl));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(&descriptor, &control, &revision));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0);
  BOOL present = FALSE, defaulted = TRUE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(&descriptor, &present, &dacl, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  EXPECT_EQ(dacl, acl);
  LocalFree(acl);

  // On Windows the folder itself reads back protected.
  if (RunsOnWine()) return;
  const std::wstring path = TempName(L"qrx-user-only-protected-");
  RemoveDirectoryW(path.c_str());
  ASSERT_EQ(CreateUserOnlyFolder(std::u16string(path.begin(), path.end())), FolderCreation::Created);
  PSECURITY_DESCRIPTOR created = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &created),
            static_cast<DWORD>(ERROR_SUCCESS));
  GetSecurityDescriptorControl(created, &control, &revision);
  EXPECT_NE(control & SE_DACL_PROTECTED, 0);
  LocalFree(created);
  RemoveDirectoryW(path.c_str());
}

TEST(UserOnlyFolderTest, ExistingNameIsTakenAndKeepsItsAccessList) {
  const std::wstring path = TempName(L"qrx-user-only-taken-");
  RemoveDirectoryW(path.c_str());
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  // A folder made with default security grants others access too, and keeps doing so.
  ASSERT_GT(CountEntries(path).other, 0);
  EXPECT_EQ(CreateUserOnlyFolder(std::u16string(path.begin(), path.end())), FolderCreation::NameTaken);
  EXPECT_GT(CountEntries(path).other, 0);
  RemoveDirectoryW(path.c_str());
}

TEST(UserOnlyFolderTest, MissingParentIsAFailureNotATakenName) {
  const std::wstring path = TempName(L"qrx-user-only-missing-") + L"\\inner";
  EXPECT_EQ(CreateUserOnlyFolder(std::u16string(path.begin(), path.end())), FolderCreation::Failed);
}

}  // namespace
}  // namespace qrx
