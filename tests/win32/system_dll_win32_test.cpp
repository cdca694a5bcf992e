// LoadSystemDll loads from the system folder only.
#include "foundation/system_dll_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace qrx {
namespace {

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

TEST(LoadSystemDllTest, LoadsTheSystemFoldersCopyAndRefusesOtherPlaces) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  HMODULE mpr = LoadSystemDll(u"mpr.dll");
  ASSERT_NE(mpr, nullptr);
  EXPECT_EQ(CompareStringOrdinal(ModulePath(mpr).c_str(), -1, (std::wstring(system) + L"\\mpr.dll").c_str(), -1,
                                 TRUE),
            CSTR_EQUAL);
  // Names that would lead out of the system folder are never tried, even when such a file exists.
  for (const char16_t* name : {u"..\\system32\\mpr.dll", u"C:\\windows\\system32\\mpr.dll", u"drivers/etc.dll",
                               u"..", u""}) {
    SetLastError(0);
    EXPECT_EQ(LoadSystemDll(name), nullptr);
  }
  EXPECT_EQ(LoadSystemDll(u"no-such-library-here.dll"), nullptr);
}

}  // namespace
}  // namespace qrx
