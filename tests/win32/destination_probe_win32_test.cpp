// The destination probe's answers that do not need a folder the user cannot
// write (those run in the end-to-end tests as an unprivileged user).
#include "startup/destination_probe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace qrx {
namespace {

class DestinationProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    start_ = current;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"qrx-probe-" + std::to_wstring(GetCurrentProcessId());
  }
  void TearDown() override {
    SetCurrentDirectoryW(start_.c_str());
    RemoveDirectoryW((root_ + L"\\a\\b").c_str());
    RemoveDirectoryW((root_ + L"\\a").c_str());
    RemoveDirectoryW(root_.c_str());
  }
  static std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
  std::wstring start_, root_;
};

TEST_F(DestinationProbeTest, EmptyDestinationIsNeitherUsableNorAReasonToElevate) {
  for (bool elevated : {false, true}) {
    DestinationProbe probe = ProbeDestination(u"", elevated);
    EXPECT_FALSE(probe.usable);
    EXPECT_FALSE(probe.need_admin);
  }
}

TEST_F(DestinationProbeTest, MissingFoldersAreCreatedEnteredAndTheProbeFileRemoved) {
  DestinationProbe probe = ProbeDestination(U16(root_ + L"\\a\\b"), false);
  EXPECT_TRUE(probe.usable);
  EXPECT_FALSE(probe.need_admin);
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::wstring(current), root_ + L"\\a\\b");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((root_ + L"\\a\\b\\*").c_str(), &found);
  int entries = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) ++entries;
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(entries, 0);  // the probe file is gone again
  // Existing now: the folder exists already, which is no reason to elevate.
  SetCurrentDirectoryW(start_.c_str());
  probe = ProbeDestination(U16(root_ + L"\\a\\b\\"), false);
  EXPECT_TRUE(probe.usable);
  EXPECT_FALSE(probe.need_admin);
}

TEST_F(DestinationProbeTest, ElevatedInstanceNeverAsksForElevationAgain) {
  // A file where the folder should be: it cannot be entered.
  CreateDirectoryW(root_.c_str(), nullptr);
  HANDLE file = CreateFileW((root_ + L"\\a").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  DestinationProbe probe = ProbeDestination(U16(root_ + L"\\a\\b"), true);
  EXPECT_FALSE(probe.usable);
  EXPECT_FALSE(probe.need_admin);
  DeleteFileW((root_ + L"\\a").c_str());
  probe = ProbeDestination(U16(root_ + L"\\a"), true);
  EXPECT_TRUE(probe.usable);  // entered, no probe file
}

}  // namespace
}  // namespace qrx
