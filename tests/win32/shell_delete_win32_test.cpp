// The shell's delete of a folder tree: never a confirmation or a progress
// window, and in the unattended mode no box about a file in use either (the
// delete then stops there; Wine never shows that box, Windows does).
#include "foundation/shell_delete_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

namespace qrx {
namespace {

TEST(ShellDelete, UnattendedDeletesAlsoKeepTheErrorBoxAway) {
  EXPECT_EQ(ShellDeleteFlags(false), static_cast<FILEOP_FLAGS>(FOF_SILENT | FOF_NOCONFIRMATION));
  EXPECT_EQ(ShellDeleteFlags(true), static_cast<FILEOP_FLAGS>(FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI));
}

TEST(ShellDelete, RemovesTheTreeAndStopsAtAFileInUse) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"qrx-shell-delete-test";
  for (bool unattended : {false, true}) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    const std::wstring file = folder + L"\\sub\\held.txt";
    HANDLE held = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::u16string name(folder.begin(), folder.end());
    DeleteFolderTreeWithShell(name, nullptr, unattended);
    EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << unattended;  // in use: kept
    CloseHandle(held);
    DeleteFolderTreeWithShell(name, nullptr, unattended);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << unattended;
  }
}

}  // namespace
}  // namespace qrx
