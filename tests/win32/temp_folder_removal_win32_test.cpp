// RemoveTempFolder deletes a "QrxSFX" folder this process created with
// everything in it, and leaves every other folder alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "session/sfx_session.h"
#include "startup/main_routine.h"

namespace qrx {
namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring MakeFolderWithFile(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + name;
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
  HANDLE file = CreateFileW((folder + L"\\sub\\f.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  return folder;
}

class RemoveTempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    start_ = current;
    Session().start_directory = U16(start_);
  }
  void TearDown() override {
    Session().temp_folder.clear();
    Session().temp_folder_created = false;
    SetCurrentDirectoryW(start_.c_str());
  }
  std::wstring start_;
};

TEST_F(RemoveTempFolderTest, RemovesAQrxSfxFolderInUseAsCurrentDirectory) {
  std::wstring folder = MakeFolderWithFile(L"qrxsfx-test-remove");
  ASSERT_TRUE(Exists(folder + L"\\sub\\f.txt"));
  SetCurrentDirectoryW((folder + L"\\sub").c_str());  // as after an extraction into it
  Session().temp_folder = U16(folder);
  Session().temp_folder_created = true;
  RemoveTempFolder();
  EXPECT_FALSE(Exists(folder));
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::wstring(current), start_);
}

TEST_F(RemoveTempFolderTest, LeavesOtherFoldersAlone) {
  std::wstring folder = MakeFolderWithFile(L"NotQrxSFX-test-keep");
  Session().temp_folder = U16(folder);
  Session().temp_folder_created = true;
  RemoveTempFolder();
  EXPECT_TRUE(Exists(folder + L"\\sub\\f.txt"));
  // A QrxSFX folder further up the path does not count: only the last component.
  std::wstring parent = MakeFolderWithFile(L"QrxSFX-test-parent");
  Session().temp_folder = U16(parent + L"\\sub");
  RemoveTempFolder();
  EXPECT_TRUE(Exists(parent + L"\\sub\\f.txt"));

  // A QrxSFX folder that another process created under the name this one chose.
  std::wstring theirs = MakeFolderWithFile(L"QrxSFX-test-theirs");
  Session().temp_folder = U16(theirs);
  Session().temp_folder_created = false;
  RemoveTempFolder();
  EXPECT_TRUE(Exists(theirs + L"\\sub\\f.txt"));

  for (const std::wstring& path : {folder, parent, theirs}) {
    DeleteFileW((path + L"\\sub\\f.txt").c_str());
    RemoveDirectoryW((path + L"\\sub").c_str());
    RemoveDirectoryW(path.c_str());
  }
}

}  // namespace
}  // namespace qrx
