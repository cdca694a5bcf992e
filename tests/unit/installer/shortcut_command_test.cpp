#include "installer/shortcut_command.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "session/sfx_session.h"
#include "fake_script_host.h"

namespace qrx {
namespace {

using test::Narrow;

// A destination «C:\Dest» with a few files, shell folders by CSIDL, and a
// record of every link written and every folder made or announced.
class FakeShortcutSystem : public ShortcutSystem {
 public:
  // Keys are compared as written: app.exe is found but C:\Dest\app.exe is Missing, so existence
  // has to be asked before the path is made full.
  std::map<std::u16string, PathKind> entries;  // relative to C:\Dest
  std::map<int, std::u16string> shell_folders = {{kCsidlDesktopDirectory, u"C:\\Users\\u\\Desktop"},
                                                 {kCsidlPrograms, u"C:\\Users\\u\\Start Menu\\Programs"},
                                                 {kCsidlStartup, u"C:\\Users\\u\\Start Menu\\Programs\\StartUp"}};
  std::vector<ShortcutFileRequest> links;
  std::vector<std::string> calls;

  PathKind KindOf(const std::u16string& path) override {
    auto found = entries.find(path);
    return found == entries.end() ? PathKind::Missing : found->second;
  }
  std::u16string FullPath(const std::u16string& path) override {
    // A colon in second place marks a path with a drive, which is returned as is. The length test
    // comes first because index 1 lies outside an empty string.
    return path.size() > 1 && path[1] == u':' ? path : u"C:\\Dest\\" + path;
  }
  std::u16string ShellFolder(int csidl) override {
    calls.push_back("folder " + std::to_string(csidl));
    auto found = shell_folders.find(csidl);
    return found == shell_folders.end() ? u"unknown_folder" : found->second;
  }
  void CreateParentFolders(const std::u16string& path) override { calls.push_back("parents " + Narrow(path)); }
  void CreateShortcutFile(const ShortcutFileRequest& request) override {
    links.push_back(request);
    calls.push_back("link " + Narrow(request.link));
  }
  void NotifyFolderChanged(const std::u16string& folder) override { calls.push_back("notify " + Narrow(folder)); }
};

struct Split {
  std::u16string target, arguments;
};

Split SplitWith(FakeShortcutSystem& system, const std::u16string& text) {
  // The arguments start with a marker text, so a row that expects none also proves that the
  // function cleared them rather than left them alone.
  Split split{text, u"unchanged"};
  SplitTargetArguments(system, split.target, split.arguments);
  return split;
}

TEST(SplitTargetArguments, LongestExistingFileBeforeASpaceOrSlash) {
  FakeShortcutSystem system;
  system.entries = {{u"setup.exe", PathKind::File},
                    {u"my app.exe", PathKind::File},
                    {u"my", PathKind::File},
                    {u"bin", PathKind::Folder},
                    {u"bin\\tool.exe", PathKind::File},
                    {u"tools dir", PathKind::Folder},
                    // «run.exe » (ending in a space) lies beside «run.exe».
                    {u"run.exe", PathKind::File},
                    {u"run.exe ", PathKind::File}};
  struct Case {
    const char16_t* text;
    const char16_t* target;
    const char16_t* arguments;
  };
  // Without quotes, each space or slash is a place to cut, and the longest text before one that
  // names a file wins: for "my app.exe -x" both my and my app.exe exist, and the second is taken.
  // Spaces in front of the arguments go and inner ones stay, so "    -x  y" becomes "-x  y".
  const Case cases[] = {
      {u"setup.exe /q", u"setup.exe", u"/q"},
      {u"setup.exe/q", u"setup.exe", u"/q"},
      {u"setup.exe    -x  y", u"setup.exe", u"-x  y"},
      {u"setup.exe   ", u"setup.exe", u""},
      // The space inside an existing name does not end it; the last match wins.
      {u"my app.exe -x", u"my app.exe", u"-x"},
      {u"bin\\tool.exe -v", u"bin\\tool.exe", u"-v"},
      // The "/" after the space wins; the target before it loses its trailing spaces.
      {u"run.exe /q", u"run.exe", u"/q"},
      // A folder before the space is not a target.
      {u"tools dir -v", u"tools dir -v", u""},
      // The whole text exists: nothing is split.
      {u"my app.exe", u"my app.exe", u""},
      {u"missing.exe /q", u"missing.exe /q", u""},
      // A quoted target keeps what follows its closing quote as it stands.
      {u"\"C:\\Program Files\\x.exe\" --run", u"C:\\Program Files\\x.exe", u" --run"},
      {u"\"unclosed.exe /q", u"\"unclosed.exe /q", u""},
  };
  for (const Case& c : cases) {
    Split split = SplitWith(system, c.text);
    EXPECT_EQ(split.target, c.target) << Narrow(c.text);
    EXPECT_EQ(split.arguments, c.arguments) << Narrow(c.text);
  }
}

TEST(ShortcutFolderCsidl, KindLetters) {
  // The word programs counts like P, and lower case like upper case; an empty or unknown kind
  // falls back to the desktop folder.
  EXPECT_EQ(ShortcutFolderCsidl(u"P"), kCsidlPrograms);
  EXPECT_EQ(ShortcutFolderCsidl(u"programs"), kCsidlPrograms);
  EXPECT_EQ(ShortcutFolderCsidl(u"t"), kCsidlStartup);
  EXPECT_EQ(ShortcutFolderCsidl(u"D"), kCsidlDesktopDirectory);
  EXPECT_EQ(ShortcutFolderCsidl(u""), kCsidlDesktopDirectory);
  EXPECT_EQ(ShortcutFolderCsidl(u"X"), kCsidlDesktopDirectory);
}

struct LinkCase {
  const char* what;
  // In order: kind, target with arguments, subfolder, description, link name, icon file. Items
  // after the target may be left out from the end.
  std::vector<std::u16string> items;
  // The rows fill this by position: target, link, working folder, description, icon file,
  // arguments.
  ShortcutFileRequest link;
};

TEST(CreateScriptShortcut, ExamplesGiveTheirLinks) {
  // For "app.exe /minimized" without a name, the link is called after the text behind the slash,
  // hence minimized.lnk, while the target is still split at the space. The working folder is the
  // folder of the full target, so bin\tool.exe gives C:\Dest\bin. The ending .lnk is added to App
  // but not to Start.LNK, which already has it.
  const LinkCase cases[] = {
      {"desktop link named after the target",
       {u"D", u"app.exe"},
       {u"C:\\Dest\\app.exe", u"C:\\Users\\u\\Desktop\\app.exe.lnk", u"C:\\Dest", u"", u"", u""}},
      {"programs subfolder, description and name",
       {u"P", u"bin\\tool.exe", u"My Tools", u"Runs the tool", u"Tool"},
       {u"C:\\Dest\\bin\\tool.exe", u"C:\\Users\\u\\Start Menu\\Programs\\My Tools\\Tool.lnk", u"C:\\Dest\\bin",
        u"Runs the tool", u"", u""}},
      {"startup link with an argument",
       {u"T", u"app.exe /minimized", u"", u"", u"App"},
       {u"C:\\Dest\\app.exe", u"C:\\Users\\u\\Start Menu\\Programs\\StartUp\\App.lnk", u"C:\\Dest", u"", u"",
        u"/minimized"}},
      {"without a name the slash names the link",
       {u"T", u"app.exe /minimized"},
       {u"C:\\Dest\\app.exe", u"C:\\Users\\u\\Start Menu\\Programs\\StartUp\\minimized.lnk", u"C:\\Dest", u"", u"",
        u"/minimized"}},
      {"an empty kind is the desktop",
       {u"", u"app.exe"},
       {u"C:\\Dest\\app.exe", u"C:\\Users\\u\\Desktop\\app.exe.lnk", u"C:\\Dest", u"", u"", u""}},
      {"a name ending in .lnk is kept, only its last component counts, the icon gets a full path",
       {u"D", u"app.exe", u"", u"", u"sub\\Start.LNK", u"app.ico"},
       {u"C:\\Dest\\app.exe", u"C:\\Users\\u\\Desktop\\Start.LNK", u"C:\\Dest", u"", u"C:\\Dest\\app.ico", u""}},
      {"an empty icon item means no icon",
       {u"D", u"C:\\Tools\\x.exe", u"", u"", u"X", u""},
       {u"C:\\Tools\\x.exe", u"C:\\Users\\u\\Desktop\\X.lnk", u"C:\\Tools", u"", u"", u""}},
  };
  for (const LinkCase& c : cases) {
    FakeShortcutSystem system;
    // C:\Tools\x.exe is not listed, yet its row expects a link: a target need not exist.
    system.entries = {{u"app.exe", PathKind::File}, {u"bin\\tool.exe", PathKind::File}};
    ElevationHandover handover;
    CreateScriptShortcut(system, handover, c.items);
    ASSERT_EQ(system.links.size(), 1u) << c.what;
    const ShortcutFileRequest& made = system.links[0];
    EXPECT_EQ(made.target, c.link.target) << c.what;
    EXPECT_EQ(made.link, c.link.link) << c.what;
    EXPECT_EQ(made.working_folder, c.link.working_folder) << c.what;
    EXPECT_EQ(made.description, c.link.description) << c.what;
    EXPECT_EQ(made.icon_file, c.link.icon_file) << c.what;
    EXPECT_EQ(made.arguments, c.link.arguments) << c.what;
  }
}

TEST(CreateScriptShortcut, FoldersAreMadeBeforeTheLinkAndAnnouncedAfterIt) {
  FakeShortcutSystem system;
  ElevationHandover handover;
  CreateScriptShortcut(system, handover, {u"P", u"tool.exe", u"Vendor\\Suite"});
  // Folder 2 is the programs folder. The parents step gets the path of the link itself, and the
  // notification gets the folder with its closing backslash. The link file needs its folders in
  // place, and an announcement made earlier would come before there is a link to show.
  EXPECT_EQ(system.calls, (std::vector<std::string>{
                              "folder 2",
                              "parents C:\\Users\\u\\Start Menu\\Programs\\Vendor\\Suite\\tool.exe.lnk",
                              "link C:\\Users\\u\\Start Menu\\Programs\\Vendor\\Suite\\tool.exe.lnk",
                              "notify C:\\Users\\u\\Start Menu\\Programs\\Vendor\\Suite\\",
                          }));
}

TEST(CreateScriptShortcut, HandoverFoldersWinOverTheShellFolders) {
  ElevationHandover handover;
  handover.shortcut_folder_desktop = u"C:\\Users\\installer\\Desktop";
  // This one ends in a backslash and the others do not; both forms have to give a single separator
  // in the link path.
  handover.shortcut_folder_programs = u"C:\\Users\\installer\\Programs\\";
  handover.shortcut_folder_startup = u"C:\\Users\\installer\\StartUp";
  struct Case {
    const char16_t* kind;
    const char16_t* link;
  };
  for (const Case& c : {Case{u"D", u"C:\\Users\\installer\\Desktop\\a.exe.lnk"},
                        Case{u"P", u"C:\\Users\\installer\\Programs\\a.exe.lnk"},
                        Case{u"T", u"C:\\Users\\installer\\StartUp\\a.exe.lnk"}}) {
    FakeShortcutSystem system;
    CreateScriptShortcut(system, handover, {c.kind, u"a.exe"});
    ASSERT_EQ(system.links.size(), 1u);
    EXPECT_EQ(system.links[0].link, c.link);
    // rfind with start 0 can match only at the beginning, so this checks that no entry starts with
    // "folder ", which would mean a shell lookup.
    for (const std::string& call : system.calls) EXPECT_NE(call.rfind("folder ", 0), 0u) << call;
  }
  // Only the kind whose folder is empty asks the shell.
  handover.shortcut_folder_startup.clear();
  FakeShortcutSystem system;
  CreateScriptShortcut(system, handover, {u"T", u"a.exe"});
  // Folder 7 is the startup folder; its lookup comes first because the link path is built from the
  // answer.
  EXPECT_EQ(system.calls.front(), "folder 7");
  EXPECT_EQ(system.links[0].link, u"C:\\Users\\u\\Start Menu\\Programs\\StartUp\\a.exe.lnk");
}

// An installation for all users (run as anyone, SYSTEM included) puts its
// shortcuts into the all-users folders, never into the hand-over's.
TEST(CreateScriptShortcut, AllUsersTakeTheCommonFoldersOverTheHandover) {
  ElevationHandover handover;
  handover.shortcut_folder_desktop = u"C:\\Users\\installer\\Desktop";
  FakeShortcutSystem system;
  system.shell_folders[0x19] = u"C:\\Users\\Public\\Desktop";
  std::u16string link, target;
  EXPECT_EQ(CreateScriptShortcut(system, handover, {u"D", u"a.exe"}, &link, true, &target), ShortcutOutcome::kHandedOn);
  EXPECT_EQ(system.calls.front(), "folder 25");
  EXPECT_EQ(link, u"C:\\Users\\Public\\Desktop\\a.exe.lnk");
  EXPECT_EQ(target, u"C:\\Dest\\a.exe");
}

TEST(CreateScriptShortcut, UnknownShellFolderGivesARelativeFolder) {
  FakeShortcutSystem system;
  system.shell_folders.clear();
  ElevationHandover handover;
  CreateScriptShortcut(system, handover, {u"D", u"a.exe"});
  ASSERT_EQ(system.links.size(), 1u);
  // The answer is joined as it stands, so the link path has no drive, and the link is still
  // written.
  EXPECT_EQ(system.links[0].link, u"unknown_folder\\a.exe.lnk");
}

TEST(IsInsideShortcutFolder, OnlyRelativeFoldersBelowTheKindsFolder) {
  for (const char16_t* inside : {u"", u"My Tools", u"Vendor\\Suite", u"Vendor/Suite/", u"Tools\\", u"a..b",
                                 u"..a", u"v1.0", u"  spaced  "}) {
    EXPECT_TRUE(IsInsideShortcutFolder(inside)) << Narrow(inside);
  }
  for (const char16_t* outside :
       {u"..", u"..\\..\\..\\qrx_sc_escape", u"a\\..\\..\\b", u"a/../../b", u"..\\..\\..\\..\\Startup", u".",
        u"a\\.\\b", u"...", u". .", u".. ", u"a\\ ..\\b", u"\\Windows", u"/etc", u"\\\\server\\share", u"C:\\x",
        u"C:x", u"a:stream", u"a\\\\b", u"a//b", u"\\", u" "}) {
    EXPECT_FALSE(IsInsideShortcutFolder(outside)) << Narrow(outside);
  }
}

TEST(CreateScriptShortcut, SubfolderLeadingOutAndOverlongTargetsMakeNothing) {
  struct Case {
    const char* what;
    std::vector<std::u16string> items;
    ShortcutOutcome outcome;
  };
  const Case cases[] = {
      {"climbing out of the desktop", {u"D", u"app.exe", u"..\\..\\..\\..\\..\\..\\qrx_sc_escape", u"desc", u"evil"},
       ShortcutOutcome::kSubfolderOutside},
      {"from the startup folder's parent", {u"T", u"app.exe /x", u"..\\..\\..\\..\\Startup"},
       ShortcutOutcome::kSubfolderOutside},
      {"a drive", {u"P", u"app.exe", u"D:\\Elsewhere"}, ShortcutOutcome::kSubfolderOutside},
      {"a target longer than the shell takes", {u"D", std::u16string(kMaxShellPathUnits, u't')},
       ShortcutOutcome::kTargetTooLong},
      {"the longest target", {u"D", u"C:\\" + std::u16string(kMaxShellPathUnits - 3, u't')},
       ShortcutOutcome::kHandedOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeShortcutSystem system;
    system.entries = {{u"app.exe", PathKind::File}};
    ElevationHandover handover;
    std::u16string link;
    EXPECT_EQ(CreateScriptShortcut(system, handover, c.items, &link), c.outcome);
    if (c.outcome == ShortcutOutcome::kHandedOn) {
      EXPECT_EQ(system.links.size(), 1u);
      continue;
    }
    EXPECT_TRUE(system.links.empty());
    for (const std::string& call : system.calls) EXPECT_EQ(call.rfind("folder ", 0), 0u) << call;  // no folder made
    EXPECT_FALSE(link.empty());
  }
}

TEST(CreateScriptShortcut, FewerThanTwoItemsMakeNothing) {
  FakeShortcutSystem system;
  ElevationHandover handover;
  CreateScriptShortcut(system, handover, {u"D"});
  CreateScriptShortcut(system, handover, {});
  // A list without a target ends before the shell folder is looked up, so even that call is
  // absent.
  EXPECT_TRUE(system.calls.empty());
}

}  // namespace
}  // namespace qrx
