// The temporary folder's maker on the real file system: a made folder, a
// taken name, a missing parent made first, and the user-only route.
#include "installer/temp_folder_claim.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/installer_main.h"

namespace qrx {
namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring TempName(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
}

// Records the user-only folders asked for; the probe and the elevated start are not used here.
class RecordingServices : public InstallerServices {
 public:
  std::vector<std::u16string> user_only;
  DestinationProbe ProbeDestination(const std::u16string&, bool) override { return {}; }
  bool StartElevatedInstance(void*, const std::u16string&) override { return false; }
  FolderCreation CreateUserOnlyFolder(const std::u16string& path) override {
    user_only.push_back(path);
    return FolderCreation::NameTaken;
  }
};

TEST(TempFolderMakerTest, MakesAFolderOnceAndReportsTheTakenName) {
  const std::wstring folder = TempName(L"qrx-maker-");
  RemoveDirectoryW(folder.c_str());
  RecordingServices services;
  FolderMaker make = TempFolderMaker(services, false);
  EXPECT_EQ(make(U16(folder)), FolderCreation::Created);
  EXPECT_TRUE(IsFolder(folder));
  EXPECT_EQ(make(U16(folder)), FolderCreation::NameTaken);
  RemoveDirectoryW(folder.c_str());

  // A file of that name takes it too.
  HANDLE file = CreateFileW(folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  EXPECT_EQ(make(U16(folder)), FolderCreation::NameTaken);
  DeleteFileW(folder.c_str());
  EXPECT_TRUE(services.user_only.empty());
}

TEST(TempFolderMakerTest, MissingParentsAreMadeFirst) {
  const std::wstring root = TempName(L"qrx-maker-parents-");
  const std::wstring folder = root + L"\\temp\\QrxSFX0";
  RecordingServices services;
  EXPECT_EQ(TempFolderMaker(services, false)(U16(folder)), FolderCreation::Created);
  EXPECT_TRUE(IsFolder(folder));

  // The user-only folder is the services' to make, after the parents.
  const std::wstring other = root + L"\\other\\QrxSFX0";
  EXPECT_EQ(TempFolderMaker(services, true)(U16(other)), FolderCreation::NameTaken);
  EXPECT_EQ(services.user_only, std::vector<std::u16string>{U16(other)});
  EXPECT_TRUE(IsFolder(root + L"\\other"));
  EXPECT_FALSE(IsFolder(other));

  for (const std::wstring& path : {folder, root + L"\\temp", root + L"\\other", root}) RemoveDirectoryW(path.c_str());
}

}  // namespace
}  // namespace qrx
