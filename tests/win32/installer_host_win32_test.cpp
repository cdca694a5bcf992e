// The main dialog's script host on the real system: registry values, the
// environment, and Delete on real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/path_system.h"
#include "foundation/text_win32_cast.h"
#include "installer/destination_commands.h"
#include "installer/main_dialog_host_win32.h"
#include "installer/registry.h"
#include "installer/shell_folder.h"

namespace qrx {
namespace {

constexpr char16_t kTestKey[] = u"Software\\Quorix SFX Tests";

// The ASSERT returns from this helper only. A failed create marks the test as failed, but the
// caller carries on. CREATE_ALWAYS empties a file left by an earlier run, and strlen ends the data
// at the first zero byte.
void WriteBytes(const std::u16string& path, const char* text) {
  HANDLE file = CreateFileW(AsWide(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(file);
}

// True for folders as well as files. Any failure to read the attributes counts as absent.
bool Exists(const std::u16string& path) { return GetFileAttributesW(AsWide(path.c_str())) != INVALID_FILE_ATTRIBUTES; }

TEST(InstallerRegistry, WrittenValueReadsBackAndMissingOnesGiveTheDefault) {
  WriteRegistryString(RegistryRoot::CurrentUser, kTestKey, u"C%%Program Files%App", u"D:\\Chosen Place");
  std::u16string out;
  EXPECT_TRUE(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, u"C%%Program Files%App", out, u""));
  EXPECT_EQ(out, u"D:\\Chosen Place");
  // The buffer is sized for the longer of the value and the default.
  EXPECT_TRUE(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, u"C%%Program Files%App", out,
                                 u"a much longer default text than the value"));
  EXPECT_EQ(out, u"D:\\Chosen Place");
  // A missing value returns false but still fills `out`, replacing the text of the previous read
  // with the default. The missing key below behaves the same, with an empty default.
  EXPECT_FALSE(ReadRegistryString(RegistryRoot::CurrentUser, kTestKey, u"absent", out, u"fallback"));
  EXPECT_EQ(out, u"fallback");
  EXPECT_FALSE(ReadRegistryString(RegistryRoot::CurrentUser, u"Software\\No Such Key 1234", u"x", out, u""));
  EXPECT_EQ(out, u"");
  // RegDeleteKeyW takes the values along with the key, but works only on a key without subkeys,
  // which holds here.
  RegDeleteKeyW(HKEY_CURRENT_USER, AsWide(kTestKey));
}

TEST(InstallerRegistry, ProgramFilesFolderIsReadFromTheMachineKey) {
  std::u16string out;
  // The folder differs between machines, so the test asks only that a non-empty value is found.
  EXPECT_TRUE(ReadRegistryString(RegistryRoot::LocalMachine, kProgramFilesKey, kProgramFilesValue, out, u""));
  EXPECT_FALSE(out.empty());
}

TEST(InstallerHost, ExpandsEnvironmentAndKeepsUndefinedNames) {
  SetEnvironmentVariableW(L"QRX_HOST_TEST", L"value");
  MainDialogHost host(nullptr);
  std::u16string text = u"%QRX_HOST_TEST%\\x %QRX_UNDEFINED_NAME%";
  EXPECT_TRUE(host.ExpandEnvironment(text));
  EXPECT_EQ(text, u"value\\x %QRX_UNDEFINED_NAME%");
  // DeleteRemovesMatchesInTheCurrentFolderOnly appends its folder name straight to this path, so
  // the closing backslash has to be there.
  EXPECT_EQ(host.TempFolderPath().back(), u'\\');
}

TEST(InstallerHost, DeleteRemovesMatchesInTheCurrentFolderOnly) {
  MainDialogHost host(nullptr);
  std::u16string root = host.TempFolderPath() + u"qrx_delete_test";
  std::u16string start;
  // The current directory belongs to the whole process, so it is saved here and restored before
  // the clean-up.
  ASSERT_TRUE(CurrentDirectory(start));
  CreateDirectoryW(AsWide(root.c_str()), nullptr);
  CreateDirectoryW(AsWide((root + u"\\sub").c_str()), nullptr);
  CreateDirectoryW(AsWide((root + u"\\old").c_str()), nullptr);
  CreateDirectoryW(AsWide((root + u"\\old\\inner").c_str()), nullptr);
  WriteBytes(root + u"\\a.log", "a");
  WriteBytes(root + u"\\b.txt", "b");
  WriteBytes(root + u"\\sub\\c.log", "c");
  WriteBytes(root + u"\\old\\inner\\d.txt", "d");
  // DeleteFileW refuses a read-only file, so a.log goes only if the command deals with the
  // attribute first.
  SetFileAttributesW(AsWide((root + u"\\a.log").c_str()), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(ChangeDirectory(root));

  ApplyDeleteCommand(host, u"*.log");
  ApplyDeleteCommand(host, u"old");
  // A mask without a match must leave the other files alone, which the checks on b.txt and
  // sub\c.log cover.
  ApplyDeleteCommand(host, u"nothing*");

  EXPECT_FALSE(Exists(root + u"\\a.log"));  // read-only did not protect it
  EXPECT_TRUE(Exists(root + u"\\b.txt"));
  EXPECT_TRUE(Exists(root + u"\\sub\\c.log"));  // the mask does not reach into subfolders
  EXPECT_FALSE(Exists(root + u"\\old"));
  // Windows does not remove a folder that is a process's current directory, so the test steps out
  // of it first.
  ChangeDirectory(start);
  DeleteFileW(AsWide((root + u"\\b.txt").c_str()));
  DeleteFileW(AsWide((root + u"\\sub\\c.log").c_str()));
  // RemoveDirectoryW takes only empty folders, hence files first, then sub, then the root.
  RemoveDirectoryW(AsWide((root + u"\\sub").c_str()));
  RemoveDirectoryW(AsWide(root.c_str()));
}

}  // namespace
}  // namespace qrx

namespace qrx {
namespace {

// Real folder paths vary by user and machine, so the known identifiers are checked only for not
// giving the fallback text.
TEST(InstallerShellFolder, KnownFoldersResolveAndUnknownOnesAreNamedSo) {
  EXPECT_NE(GetShellFolder(0x10), u"unknown_folder");  // CSIDL_DESKTOPDIRECTORY
  EXPECT_NE(GetShellFolder(0x02), u"unknown_folder");  // CSIDL_PROGRAMS
  EXPECT_EQ(GetShellFolder(0x7F), u"unknown_folder");  // no such folder
}

}  // namespace
}  // namespace qrx
