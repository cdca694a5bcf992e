#include "installer/uninstall_removal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/install_journal.h"
#include "installer/registration_journal.h"

namespace qrx {
namespace {

// Full paths to their states; a folder is removable only when no path lies below it.
class FakeFileSystem : public UninstallFileSystem {
 public:
  std::map<std::u16string, PathState> paths;
  std::vector<std::u16string> undeletable;

  void File(const std::u16string& path, std::int64_t size, std::uint64_t modified) {
    paths[path] = {true, false, size, modified};
  }
  void Folder(const std::u16string& path) { paths[path] = {true, true, 0, 0}; }
  bool Has(const std::u16string& path) const { return paths.count(path) != 0; }

  PathState StateOf(const std::u16string& path) override {
    auto found = paths.find(path);
    return found == paths.end() ? PathState{} : found->second;
  }
  bool RemoveFile(const std::u16string& path) override {
    for (const std::u16string& kept : undeletable) {
      if (kept == path) return false;
    }
    return paths.erase(path) == 1;
  }
  bool RemoveEmptyFolder(const std::u16string& path) override {
    for (const auto& [name, state] : paths) {
      if (name.size() > path.size() && name.compare(0, path.size(), path) == 0 && name[path.size()] == u'\\') {
        return false;
      }
    }
    auto found = paths.find(path);
    if (found == paths.end() || !found->second.is_folder) return false;
    paths.erase(found);
    return true;
  }
};

const std::u16string kDest = u"C:\\Apps\\Demo";
const std::u16string kPrograms = u"C:\\Start\\Programs";

TEST(UninstallRemoval, RemovesUnchangedKeepsChangedAndEmptiesFolders) {
  FakeFileSystem fs;
  fs.Folder(kDest);
  fs.Folder(kDest + u"\\bin");
  fs.Folder(kDest + u"\\bin\\x64");
  fs.Folder(kDest + u"\\data");
  fs.File(kDest + u"\\bin\\app.exe", 100, 5);
  fs.File(kDest + u"\\bin\\x64\\core.dll", 50, 5);
  fs.File(kDest + u"\\data\\settings.ini", 999, 77);  // the user changed it
  fs.File(kDest + u"\\data\\user-notes.txt", 3, 3);   // the user's own file
  fs.File(kDest + u"\\uninstall.exe", 1, 1);
  fs.Folder(kPrograms);
  fs.Folder(kPrograms + u"\\Demo");
  fs.File(kPrograms + u"\\Demo\\Demo.lnk", 10, 2);
  fs.File(kPrograms + u"\\Other.lnk", 10, 2);

  UninstallRecord record;
  record.files = {{u"bin\\app.exe", 100, 5},
                  {u"bin\\x64\\core.dll", 50, 5},
                  {u"data\\settings.ini", 20, 5},
                  {u"gone.txt", 1, 1},
                  {u"uninstall.exe", 1, 1}};
  record.folders = {u"bin", u"data", u"bin\\x64"};
  record.shortcuts = {{kPrograms + u"\\Demo\\Demo.lnk", 10, 2}};

  const UninstallOutcome outcome = RemoveRecordedItems(record, kDest, {kPrograms}, fs);
  EXPECT_FALSE(fs.Has(kDest + u"\\bin"));  // deepest first, so the parent is empty in its turn
  EXPECT_FALSE(fs.Has(kPrograms + u"\\Demo"));
  EXPECT_TRUE(fs.Has(kPrograms));
  EXPECT_TRUE(fs.Has(kPrograms + u"\\Other.lnk"));
  EXPECT_TRUE(fs.Has(kDest + u"\\data\\settings.ini"));
  EXPECT_TRUE(fs.Has(kDest + u"\\data\\user-notes.txt"));
  EXPECT_TRUE(fs.Has(kDest + u"\\data"));
  EXPECT_TRUE(fs.Has(kDest + u"\\uninstall.exe"));  // left for the caller, last
  EXPECT_EQ(outcome.changed, std::vector<std::u16string>{kDest + u"\\data\\settings.ini"});
  EXPECT_EQ(outcome.missing, std::vector<std::u16string>{kDest + u"\\gone.txt"});
  EXPECT_EQ(outcome.removed.size(), 3u);
  EXPECT_TRUE(outcome.failed.empty());
}

TEST(UninstallRemoval, NothingOutsideTheDestinationOrTheShortcutFoldersIsTouched) {
  FakeFileSystem fs;
  fs.File(u"C:\\Windows\\win.ini", 5, 5);
  fs.File(u"C:\\Users\\u\\Documents\\report.lnk", 5, 5);
  fs.Folder(u"C:\\Windows");
  UninstallRecord record;  // as a caller might build it by hand: nothing here was read
  record.files = {{u"..\\..\\Windows\\win.ini", 5, 5}, {u"C:\\Windows\\win.ini", 5, 5}};
  record.folders = {u"..\\..\\Windows", u"C:\\Windows"};
  record.shortcuts = {{u"C:\\Users\\u\\Documents\\report.lnk", 5, 5}};
  // A junction inside the destination that leads elsewhere.
  fs.paths[kDest + u"\\link"] = {true, true, 0, 0, true};
  fs.File(kDest + u"\\link\\win.ini", 5, 5);
  record.files.push_back({u"link\\win.ini", 5, 5});
  const UninstallOutcome outcome = RemoveRecordedItems(record, kDest, {kPrograms}, fs);
  EXPECT_EQ(fs.paths.size(), 5u);
  EXPECT_TRUE(outcome.removed.empty());
  EXPECT_TRUE(outcome.folders_removed.empty());
}

// Folders go deepest first, those of one depth in record order, so each is
// empty in its turn and the removal list reads the same on every run.
TEST(UninstallRemoval, FoldersGoDeepestFirstAndInRecordOrderWithinADepth) {
  FakeFileSystem fs;
  const std::vector<std::u16string> folders = {u"a",      u"b\\c",    u"a\\x\\y", u"b",
                                               u"a\\x",   u"d",       u"b\\c\\z", u"a\\w"};
  for (const std::u16string& folder : folders) fs.Folder(kDest + u"\\" + folder);
  UninstallRecord record;
  record.folders = folders;
  const UninstallOutcome outcome = RemoveRecordedItems(record, kDest, {}, fs);
  std::vector<std::u16string> expected;
  for (const char16_t* folder : {u"a\\x\\y", u"b\\c\\z", u"b\\c", u"a\\x", u"a\\w", u"a", u"b", u"d"}) {
    expected.push_back(kDest + u"\\" + folder);
  }
  EXPECT_EQ(outcome.folders_removed, expected);
}

TEST(UninstallRemoval, AFileThatCannotBeRemovedIsNamedAndItsFolderStays) {
  FakeFileSystem fs;
  fs.Folder(kDest + u"\\bin");
  fs.File(kDest + u"\\bin\\locked.dll", 1, 1);
  fs.undeletable = {kDest + u"\\bin\\locked.dll"};
  UninstallRecord record;
  record.files = {{u"bin\\locked.dll", 1, 1}};
  record.folders = {u"bin"};
  const UninstallOutcome outcome = RemoveRecordedItems(record, kDest, {}, fs);
  EXPECT_EQ(outcome.failed, std::vector<std::u16string>{kDest + u"\\bin\\locked.dll"});
  EXPECT_TRUE(fs.Has(kDest + u"\\bin"));
}

// A link (junction or symbolic link) where the installation had a folder is
// not the installation's: it stays, and nothing is removed through it, in
// the destination as in the shortcut folders.
TEST(UninstallRemoval, LinksStandingForRecordedFoldersStayAndNothingGoesThroughThem) {
  FakeFileSystem fs;
  const PathState link{true, true, 0, 0, true};
  fs.Folder(kDest);
  fs.paths[kDest + u"\\bin"] = link;  // the user put a link where bin was
  fs.Folder(kPrograms);
  fs.paths[kPrograms + u"\\Demo"] = link;
  fs.File(kPrograms + u"\\Demo\\App.lnk", 10, 2);  // reached through the link
  fs.Folder(kPrograms + u"\\Tools");
  fs.paths[kPrograms + u"\\Tools\\Linked"] = link;
  fs.Folder(kPrograms + u"\\Tools\\Linked\\Sub");
  fs.File(kPrograms + u"\\Tools\\Linked\\Sub\\Tool.lnk", 10, 2);
  UninstallRecord record;
  record.folders = {u"bin"};
  record.shortcuts = {{kPrograms + u"\\Demo\\App.lnk", 10, 2}, {kPrograms + u"\\Tools\\Linked\\Sub\\Tool.lnk", 10, 2}};
  const std::size_t before = fs.paths.size();
  const UninstallOutcome outcome = RemoveRecordedItems(record, kDest, {kPrograms + u"\\"}, fs);
  EXPECT_EQ(fs.paths.size(), before);
  EXPECT_TRUE(outcome.removed.empty());
  EXPECT_TRUE(outcome.folders_removed.empty());
  EXPECT_EQ(outcome.changed.size(), 2u);  // the shortcuts, named as kept
}

// The record takes from the run's install journal what lies inside the
// destination, with the size and time each file has now.
TEST(RegistrationJournal, RecordsTheJournalsFilesAndFoldersInsideTheDestination) {
  FakeFileSystem fs;
  fs.Folder(kDest);
  fs.Folder(kDest + u"\\new");
  fs.File(kDest + u"\\new\\a.txt", 1, 2);
  fs.File(kDest + u"\\replaced.txt", 8, 8);
  fs.File(kDest + u"\\folder-now", 0, 0);
  fs.File(u"C:\\Apps\\outside.txt", 1, 1);
  fs.File(kPrograms + u"\\Demo.lnk", 300, 4);
  InstallJournal journal;
  journal.SetBaseFolder(kDest);
  journal.RecordCreatedFolder(u"C:\\Apps");  // above the destination: not the installation's
  journal.RecordCreatedFolder(kDest);
  journal.RecordCreatedFolder(u"new");
  journal.RecordCreatedFile(u"new\\a.txt");
  journal.RecordReplacedFile(u"replaced.txt");
  journal.RecordCreatedFile(u"gone.txt");
  journal.RecordCreatedFolder(u"folder-now");  // a file stands there now
  journal.RecordCreatedFile(u"C:\\Apps\\outside.txt");
  journal.RecordCreatedFile(u"..\\outside.txt");

  RegistrationJournal registration;
  registration.Begin(kDest + u"\\");
  registration.NoteShortcut(kPrograms + u"\\Demo.lnk", kDest + u"\\new\\a.txt");
  registration.NoteShortcut(kPrograms + u"\\Failed.lnk", kDest + u"\\x.exe");
  UninstallRecord record;
  registration.AddTo(record, journal, fs);
  EXPECT_TRUE(record.destination_created);
  ASSERT_EQ(record.files.size(), 2u);
  EXPECT_EQ(record.files[0].path, u"new\\a.txt");
  EXPECT_EQ(record.files[0].modified, 2u);
  EXPECT_EQ(record.files[1].path, u"replaced.txt");
  EXPECT_EQ(record.files[1].size, 8);
  EXPECT_EQ(record.folders, std::vector<std::u16string>{u"new"});
  ASSERT_EQ(record.shortcuts.size(), 1u);  // the one the shell did not write is not recorded
  EXPECT_EQ(record.shortcuts[0].size, 300);
  EXPECT_EQ(registration.FirstShortcutTarget(), kDest + u"\\new\\a.txt");
}

}  // namespace
}  // namespace qrx
