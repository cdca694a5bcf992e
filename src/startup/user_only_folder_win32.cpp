// The user-only folder: the current user's SID from the process token, one
// granting entry, and the folder created with that access list.
#include "startup/user_only_folder.h"
#include "startup/user_only_folder_win32.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "foundation/text_win32_cast.h"

namespace qrx {
namespace {

// Creates a directory whose access list lets in the user of the process token and nobody else.
// CreateUserOnlyFolder first fetches that user's SID, builds the list from it, puts the list into
// a protected descriptor and hands this to CreateDirectoryW, so the folder carries its list from
// the moment it exists. If any step before the creation fails, the result is Failed and no folder
// is made.
constexpr DWORD kUserAccess = GENERIC_ALL | ACCESS_SYSTEM_SECURITY | WRITE_DAC | READ_CONTROL;  // 0x11060000
static_assert(kUserAccess == 0x11060000);

// The current user's SID, copied into `sid` (SECURITY_MAX_SID_SIZE bytes).
bool CurrentUserSid(BYTE (&sid)[SECURITY_MAX_SID_SIZE]) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &token)) return false;
  DWORD size = 0;
  bool copied = false;
  // With no buffer this call is expected to fail and only report the size needed; any other
  // outcome leaves `copied` false.
  if (!GetTokenInformation(token, TokenUser, nullptr, 0, &size) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    std::vector<BYTE> buffer(size);
    if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
      // The SID that `user` points to lies inside `buffer`, so it must be copied out before the
      // vector goes.
      copied = CopySid(sizeof sid, sid, user->User.Sid) != FALSE;
    }
  }
  CloseHandle(token);
  return copied;
}

}  // namespace

// The descriptor keeps only the pointer, so `acl` must outlive it. A null `acl` would grant
// everyone access.
bool InitUserOnlyDescriptor(SECURITY_DESCRIPTOR& descriptor, PACL acl) {
  return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
         SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

FolderCreation CreateUserOnlyFolder(const std::u16string& path) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  if (!CurrentUserSid(sid)) return FolderCreation::Failed;

  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = kUserAccess;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = NO_INHERITANCE;
  entry.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
  // With TRUSTEE_IS_SID this field carries a SID pointer, not a name.
  entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
  PACL acl = nullptr;
  if (SetEntriesInAclW(1, &entry, nullptr, &acl) != ERROR_SUCCESS) return FolderCreation::Failed;

  FolderCreation result = FolderCreation::Failed;
  SECURITY_DESCRIPTOR descriptor;
  if (InitUserOnlyDescriptor(descriptor, acl)) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    if (CreateDirectoryW(AsWide(path.c_str()), &attributes)) {
      result = FolderCreation::Created;
    } else if (GetLastError() == ERROR_ALREADY_EXISTS) {
      result = FolderCreation::NameTaken;
    }
  }
  // Freed only now because `descriptor` points to it during the creation.
  LocalFree(acl);
  return result;
}

}  // namespace qrx
