// Shortcuts on the real shell: each link is read back through IShellLinkW and
// IPersistFile::Load and checked field by field.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text_win32_cast.h"
#include "installer/shortcut_file.h"
#include "installer/shortcut_system_win32.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Creates shortcuts in a temporary folder tree, loads each saved link into a fresh shell object
// and compares the fields read with those asked for. The fixture starts COM, builds the tree and
// makes its dest folder current, then undoes this in reverse. The tests cover both the direct
// request for one link file and the script form, where a list of items selects the folder, target
// and name.
struct LinkFields {
  std::u16string target, arguments, working_folder, description, icon_file;
  // Starts at -1 so that an index never read differs from the 0 a link is expected to hold.
  int icon_index = -1;
};

// Failures are recorded without stopping the test, and the fields not read stay empty. The COM
// objects are released on both the loaded and the failed path.
LinkFields ReadLink(const std::u16string& path) {
  LinkFields fields;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    ADD_FAILURE() << "no shell link object";
    return fields;
  }
  IPersistFile* file = nullptr;
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (file && SUCCEEDED(file->Load(AsWide(path.c_str()), STGM_READ))) {
    wchar_t text[1024];
    // SLGP_RAWPATH returns the path as stored in the link, without expanding environment
    // variables. The one buffer serves all fields, since each text is copied out before the next
    // call.
    if (SUCCEEDED(link->GetPath(text, 1024, nullptr, SLGP_RAWPATH))) fields.target = AsU16(text);
    if (SUCCEEDED(link->GetArguments(text, 1024))) fields.arguments = AsU16(text);
    if (SUCCEEDED(link->GetWorkingDirectory(text, 1024))) fields.working_folder = AsU16(text);
    if (SUCCEEDED(link->GetDescription(text, 1024))) fields.description = AsU16(text);
    if (SUCCEEDED(link->GetIconLocation(text, 1024, &fields.icon_index))) fields.icon_file = AsU16(text);
  } else {
    ADD_FAILURE() << "cannot load the link";
  }
  if (file) file->Release();
  link->Release();
  return fields;
}

// GetTempPathW returns a path ending in a backslash, so the name is appended directly.
std::u16string TempFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return AsU16(temp) + std::u16string(AsU16(name));
}

void Touch(const std::u16string& path) {
  HANDLE file = CreateFileW(AsWide(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

// True for folders as well as files, since only the existence of attributes is tested.
bool Exists(const std::u16string& path) { return GetFileAttributesW(AsWide(path.c_str())) != INVALID_FILE_ATTRIBUTES; }

void RemoveTree(const std::u16string& path) {
  std::u16string from = path;
  // The shell expects a list of names closed by an extra null. The one added here and the string's
  // own terminator form that double null.
  from.push_back(u'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = AsWide(from.c_str());
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  SHFileOperationW(&operation);
}

class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    root_ = TempFolder(L"qrx_shortcut_test");
    // Clears what an interrupted earlier run may have left, so old links cannot satisfy a test.
    RemoveTree(root_);
    dest_ = root_ + u"\\dest";
    // Parents come before their children, because CreateDirectoryW makes only the last level of a
    // path.
    for (const std::u16string& folder : {root_, dest_, dest_ + u"\\bin", root_ + u"\\Desktop",
                                         root_ + u"\\Programs", root_ + u"\\StartUp"}) {
      CreateDirectoryW(AsWide(folder.c_str()), nullptr);
    }
    Touch(dest_ + u"\\app.exe");
    Touch(dest_ + u"\\bin\\tool.exe");
    Touch(dest_ + u"\\app.ico");
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    start_ = current;
    // The script cases name files relatively, such as app.exe, and expect targets under dest_. The
    // tests pass that folder to the script call in no other way.
    SetCurrentDirectoryW(AsWide(dest_.c_str()));
  }
  void TearDown() override {
    // Leaves dest_ first, because Windows does not remove a folder that is a process's current
    // directory.
    SetCurrentDirectoryW(start_.c_str());
    RemoveTree(root_);
    CoUninitialize();
  }

  std::u16string root_, dest_;
  std::wstring start_;
};

TEST_F(ShortcutTest, LinkFileKeepsEveryField) {
  // The order is target, link, working folder, description, icon file, arguments. It differs from
  // LinkFields, where the arguments come second.
  ShortcutFileRequest request{dest_ + u"\\app.exe", root_ + u"\\full.lnk", dest_, u"Startet die Anwendung \u00e4\u00df",
                              dest_ + u"\\app.ico", u"/a \"b c\""};
  ASSERT_TRUE(CreateShortcutFile(request));
  LinkFields read = ReadLink(request.link);
  EXPECT_EQ(read.target, request.target);
  EXPECT_EQ(read.arguments, request.arguments);
  EXPECT_EQ(read.working_folder, request.working_folder);
  EXPECT_EQ(read.description, request.description);
  EXPECT_EQ(read.icon_file, request.icon_file);
  EXPECT_EQ(read.icon_index, 0);

  // Saving again replaces the link; empty fields stay unset.
  request.description.clear();
  request.arguments.clear();
  request.working_folder.clear();
  request.icon_file.clear();
  ASSERT_TRUE(CreateShortcutFile(request));
  read = ReadLink(request.link);
  EXPECT_EQ(read.target, request.target);
  EXPECT_EQ(read.arguments, u"");
  EXPECT_EQ(read.working_folder, u"");
  EXPECT_EQ(read.description, u"");
  EXPECT_EQ(read.icon_file, u"");
}

TEST_F(ShortcutTest, LinkIntoAMissingFolderIsNotSaved) {
  // The direct call does not create the link's parent folder and returns false, unlike the script
  // form below, which makes My Tools itself.
  EXPECT_FALSE(CreateShortcutFile({dest_ + u"\\app.exe", root_ + u"\\no such folder\\x.lnk", u"", u"", u"", u""}));
}

TEST_F(ShortcutTest, ScriptExamplesLandInTheHandoverFolders) {
  ElevationHandover handover;
  handover.shortcut_folder_desktop = root_ + u"\\Desktop";
  handover.shortcut_folder_programs = root_ + u"\\Programs";
  handover.shortcut_folder_startup = root_ + u"\\StartUp";
  struct Case {
    std::vector<std::u16string> items;
    std::u16string link;
    LinkFields fields;
  };
  // The items are place, command, subfolder, description, name and icon file. D or an empty place
  // gives the desktop, P the programs folder, T the startup folder. In the third case "app.exe
  // /minimized" splits into target and arguments. Without a name the link is called after the
  // file, as in app.exe.lnk, and the working folder is the target's own, such as dest\bin for the
  // tool.
  const Case cases[] = {
      {{u"D", u"app.exe"}, u"\\Desktop\\app.exe.lnk", {dest_ + u"\\app.exe", u"", dest_, u"", u""}},
      {{u"P", u"bin\\tool.exe", u"My Tools", u"Runs the tool", u"Tool"},
       u"\\Programs\\My Tools\\Tool.lnk",
       {dest_ + u"\\bin\\tool.exe", u"", dest_ + u"\\bin", u"Runs the tool", u""}},
      {{u"T", u"app.exe /minimized", u"", u"", u"App"},
       u"\\StartUp\\App.lnk",
       {dest_ + u"\\app.exe", u"/minimized", dest_, u"", u""}},
      {{u"", u"app.exe -x", u"", u"", u"Plain", u"app.ico"},
       u"\\Desktop\\Plain.lnk",
       {dest_ + u"\\app.exe", u"-x", dest_, u"", dest_ + u"\\app.ico"}},
  };
  ShellShortcutSystem system;
  for (const Case& c : cases) {
    CreateScriptShortcut(system, handover, c.items);
    const std::u16string link = root_ + c.link;
    ASSERT_TRUE(Exists(link)) << std::string(c.link.begin(), c.link.end());
    LinkFields read = ReadLink(link);
    EXPECT_EQ(read.target, c.fields.target);
    EXPECT_EQ(read.arguments, c.fields.arguments);
    EXPECT_EQ(read.working_folder, c.fields.working_folder);
    EXPECT_EQ(read.description, c.fields.description);
    EXPECT_EQ(read.icon_file, c.fields.icon_file);
  }
  // Only the link's parents are made: no folder of the link's own name.
  EXPECT_FALSE(Exists(root_ + u"\\Programs\\My Tools\\Tool.lnk\\"));
  CreateScriptShortcut(system, handover, {u"D"});
  WIN32_FIND_DATAW found;
  int links = 0;
  HANDLE search = FindFirstFileW(AsWide((root_ + u"\\Desktop\\*.lnk").c_str()), &found);
  // FindFirstFileW already delivers the first match, so each pass counts one before asking for the
  // next. A failed search counts none.
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) ++links;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  EXPECT_EQ(links, 2);  // app.exe.lnk and Plain.lnk; the one-item line made nothing
}

}  // namespace
}  // namespace qrx
