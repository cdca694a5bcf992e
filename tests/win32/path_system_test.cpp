// The Win32 path queries against the real system calls: full paths, the
// current directory, names over 300 characters through the long-path form,
// names ending in a dot, and the module's own name beyond 256 units.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/path_long.h"
#include "foundation/path_name.h"
#include "foundation/path_system.h"

namespace qrx {
namespace {

// Both character types are 16 bits wide on Windows. The pointer is good only as long as the
// string: a temporary passed here lasts to the end of the full expression, which covers a call's
// arguments.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The last letter comes from the process identifier: 1000 % 26 is 12, giving "m". All tests of one
// run share the folder, and another run may get the same letter, so callers must cope with a
// folder that already exists.
std::u16string TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::u16string path(reinterpret_cast<const char16_t*>(buffer), n);
  if (!path.empty() && path.back() == u'\\') path.pop_back();
  return path + u"\\qrx_path_" + std::u16string(1, static_cast<char16_t>(u'a' + GetCurrentProcessId() % 26));
}

// Creates every folder of `path` (a long-path form) that is missing.
bool CreateFolders(const std::u16string& longPath) {
  for (std::size_t i = 8; i <= longPath.size(); ++i) {
    if (i == longPath.size() || longPath[i] == u'\\') {
      std::u16string part = longPath.substr(0, i);
      // Parents normally exist already, so ERROR_ALREADY_EXISTS is no failure.
      if (!CreateDirectoryW(W(part), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
  }
  return true;
}

// A folder path of more than 300 characters under the temporary folder.
std::u16string DeepFolder() {
  // Each round adds 41 units until the length passes 320, so the result has 321 to 361. Parts of
  // 40 stay below the file system's limit for a single name.
  std::u16string path = TempFolder();
  while (path.size() <= 320) path += u"\\" + std::u16string(40, u'd');
  return path;
}

TEST(Win32FullPathName, ResolvesRelativeNames) {
  std::u16string current;
  ASSERT_TRUE(CurrentDirectory(current));
  AddTrailingSeparator(current);
  EXPECT_EQ(FullPathName(u""), u"");
  // The name is resolved as text only: folder "a" need not exist for ".." to cancel it.
  EXPECT_EQ(FullPathName(u"a\\..\\b.txt"), current + u"b.txt");
  // With 310 units the result is longer than MAX_PATH whatever the current directory is, so a
  // fixed buffer of that size would not do.
  std::u16string longName(310, u'n');
  EXPECT_EQ(FullPathName(longName), current + longName);
}

TEST(Win32CurrentDirectory, ChangeAndRead) {
  std::u16string before;
  ASSERT_TRUE(CurrentDirectory(before));
  std::u16string temp = TempFolder();
  CreateDirectoryW(W(temp), nullptr);
  ASSERT_TRUE(ChangeDirectory(temp));
  std::u16string now;
  ASSERT_TRUE(CurrentDirectory(now));
  // Compared without regard to case, since the system may report the folder in another case than
  // the one asked for.
  EXPECT_EQ(CompareStringOrdinal(W(now), -1, W(temp), -1, TRUE), CSTR_EQUAL);
  EXPECT_FALSE(ChangeDirectory(temp + u"\\missing-folder"));
  // The directory is shared by the whole process, so later tests would otherwise run inside the
  // temporary folder.
  ASSERT_TRUE(ChangeDirectory(before));
}

TEST(Win32LongPaths, NamesOver300CharactersWorkInLongForm) {
  std::u16string folder = DeepFolder();
  std::u16string longFolder;
  ASSERT_TRUE(LongPathForm(folder, longFolder));
  EXPECT_EQ(longFolder.substr(0, 4), u"\\\\?\\");
  ASSERT_TRUE(CreateFolders(longFolder));
  std::u16string file = JoinPath(longFolder, u"file.txt");
  HANDLE h = CreateFileW(W(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_NE(GetFileAttributesW(W(file)), INVALID_FILE_ATTRIBUTES);
  std::u16string full = FullPathName(JoinPath(folder, u"file.txt"));
  EXPECT_TRUE(full == JoinPath(folder, u"file.txt") || full == file) << "unexpected full path";
  EXPECT_TRUE(DeleteFileW(W(file)));
}

TEST(Win32LongPaths, TrailingDotNamesNeedTheLongForm) {
  std::u16string folder = TempFolder() + u"\\dots";
  std::u16string longFolder;
  ASSERT_TRUE(LongPathForm(folder, longFolder));
  ASSERT_TRUE(CreateFolders(longFolder));
  std::u16string longName = longFolder + u"\\name.";
  HANDLE h = CreateFileW(W(longName), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The search returns the name as stored in the folder, which proves that the dot reached the
  // disk and was not dropped on creation.
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(W(longName), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(std::wstring(found.cFileName), L"name.");
  // The plain name loses its dot to normalisation.
  std::u16string plainFull = FullPathName(folder + u"\\name.");
  EXPECT_EQ(NamePart(plainFull), u"name");
  // Deleting needs the long form as well; the plain form would look for "name".
  EXPECT_TRUE(DeleteFileW(W(longName)));
}

// Run in a copy of this program inside a deep folder (see below): writes
// ModuleFileName() to the file named by QRX_MODULE_NAME_OUT.
TEST(Win32ModuleFileName, WritesItsOwnName) {
  std::u16string name = ModuleFileName();
  EXPECT_TRUE(HasExtension(name, u"exe"));
  EXPECT_TRUE(IsFullPath(name));
  EXPECT_EQ(NamePart(FileBesideModule(u"x.dat")), u"x.dat");
  EXPECT_EQ(FileBesideModule(u"x.dat").substr(0, NameStart(name)), name.substr(0, NameStart(name)));
  wchar_t out[1024];
  // In an ordinary run the variable is not set and the test ends here. Only the copy started by
  // WholeNameBeyond256Units goes on to write the file.
  if (GetEnvironmentVariableW(L"QRX_MODULE_NAME_OUT", out, 1024) == 0) return;
  HANDLE h = CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // Plain UTF-16 units without mark or terminator, two bytes each; the reader halves the byte
  // count to get the length back.
  WriteFile(h, name.data(), static_cast<DWORD>(name.size() * 2), &written, nullptr);
  CloseHandle(h);
}

// CreateProcessW refuses names of MAX_PATH units or more (and the long-path
// form), so the copy's name is 258 units: past the first 256-unit buffer.
TEST(Win32ModuleFileName, WholeNameBeyond256Units) {
  std::u16string self = ModuleFileName();
  const std::u16string exeName = u"copy_of_tests.exe";
  std::u16string folder = TempFolder() + u"\\";
  // Fills up to 258 units. If the folder with its backslash has 41, then 258 - 41 - 1 - 17 gives
  // 199 letters, and 41 + 199 + 1 + 17 is 258 again.
  folder += std::u16string(258 - folder.size() - 1 - exeName.size(), u'd');
  ASSERT_TRUE(CreateDirectoryW(W(folder), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  std::u16string copy = folder + u"\\" + exeName;
  ASSERT_EQ(copy.size(), 258u);
  ASSERT_TRUE(CopyFileW(W(self), W(copy), FALSE));
  std::u16string outFile = TempFolder() + u"\\module_name.out";
  // The child inherits this process's environment, so the variable is set here before the start
  // and cleared right after it.
  SetEnvironmentVariableW(L"QRX_MODULE_NAME_OUT", W(outFile));
  // The filter keeps the copy to the one test; without it the copy would run this test too and
  // start further copies.
  std::u16string commandLine = u"\"" + copy + u"\" --gtest_filter=Win32ModuleFileName.WritesItsOwnName";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(W(copy), const_cast<wchar_t*>(W(commandLine)), nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(L"QRX_MODULE_NAME_OUT", nullptr);
  ASSERT_TRUE(started) << "CreateProcessW failed: " << GetLastError();
  WaitForSingleObject(process.hProcess, 60000);
  // Starts as a failure, so an exit code that cannot be read does not pass. A child still running
  // after the 60 seconds reports STILL_ACTIVE, which is not 0 either.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u);
  HANDLE h = CreateFileW(W(outFile), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char16_t buffer[2048] = {};
  DWORD read = 0;
  ReadFile(h, buffer, sizeof buffer - 2, &read, nullptr);
  CloseHandle(h);
  std::u16string reported(buffer, read / 2);
  EXPECT_EQ(reported, copy);
  // A running program's file cannot be deleted, so this has to follow the wait.
  DeleteFileW(W(copy));
  DeleteFileW(W(outFile));
}

}  // namespace
}  // namespace qrx
