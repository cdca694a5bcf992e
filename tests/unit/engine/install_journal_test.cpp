// The install journal as the engine fills it, and the rollback over it: what
// the run created goes, what existed before and what it replaced stays.
#include "engine/install_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine_test_support.h"
#include "foundation/error_tracker.h"

namespace qrx::test {
namespace {

class InstallJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = dir_.path() / "a.zip";
    WriteAll(archive_, MiniZip({{"old.txt", "new content"},
                                {"new/", ""},
                                {"new/deep/file.txt", "deep"},
                                {"kept/added.txt", "added"},
                                {"top.txt", "top"}}));
    out_ = dir_.path() / "out";
    WriteAll(out_ / "old.txt", "old content");
    WriteAll(out_ / "kept/before.txt", "before");
  }
  void TearDown() override { Errors().RaiseExitCode(XC_SUCCESS); }

  std::uint32_t Extract() {
    ExtractOptions options;
    options.overwriteMode = 1;
    options.journal = &journal_;
    return RunIn(out_, archive_, options, callbacks_);
  }
  std::string Path(const std::string& relative) const { return (out_ / relative).string(); }

  TempDir dir_;
  fs::path archive_, out_;
  ScriptedCallbacks callbacks_;
  InstallJournal journal_;
};

TEST_F(InstallJournalTest, RecordsCreatedAndReplacedEntriesInOrderWithFullPaths) {
  ASSERT_EQ(Extract(), 0u);
  // The engine joins with a backslash, which the POSIX layer reads as a slash.
  const std::string base = fs::canonical(out_).string() + "/";
  std::vector<std::pair<JournalAction, std::string>> got;
  for (const JournalEntry& e : journal_.Entries()) {
    std::string path = U8(e.path);
    std::replace(path.begin(), path.end(), '\\', '/');
    got.emplace_back(e.action, path);
  }
  const std::vector<std::pair<JournalAction, std::string>> expected = {
      {JournalAction::kReplacedFile, base + "old.txt"},
      {JournalAction::kCreatedFolder, base + "new"},
      {JournalAction::kCreatedFolder, base + "new/deep"},  // the parent chain of a file
      {JournalAction::kCreatedFile, base + "new/deep/file.txt"},
      {JournalAction::kCreatedFile, base + "kept/added.txt"},  // kept/ existed: no folder entry
      {JournalAction::kCreatedFile, base + "top.txt"},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(journal_.Count(JournalAction::kCreatedFile), 3u);
}

TEST_F(InstallJournalTest, RollBackRemovesOnlyWhatTheRunCreated) {
  ASSERT_EQ(Extract(), 0u);
  // A read-only file of the run goes too; a file someone else put into a
  // folder of the run keeps that folder.
  ASSERT_EQ(::chmod(Path("top.txt").c_str(), 0444), 0);
  WriteAll(out_ / "new/foreign.txt", "not the run's");

  const RollBackResult result = RollBackJournal(journal_);
  EXPECT_EQ(result.files_removed, 3u);
  EXPECT_EQ(result.folders_removed, 1u);  // new/deep; new/ holds foreign.txt
  ASSERT_EQ(result.left_behind.size(), 1u);
  EXPECT_NE(U8(result.left_behind[0]).find("new"), std::string::npos);

  EXPECT_EQ(Snapshot(out_), (std::map<std::string, std::string>{{"kept", "D"},
                                                                 {"kept/before.txt", "Fbefore"},
                                                                 {"new", "D"},
                                                                 {"new/foreign.txt", "Fnot the run's"},
                                                                 {"old.txt", "Fnew content"}}));  // not restored
}

TEST_F(InstallJournalTest, EntriesAlreadyGoneCountAsRemoved) {
  ASSERT_EQ(Extract(), 0u);
  fs::remove_all(out_ / "new");
  const RollBackResult result = RollBackJournal(journal_);
  EXPECT_EQ(result.files_removed, 2u);
  EXPECT_TRUE(result.left_behind.empty());
  EXPECT_FALSE(fs::exists(out_ / "top.txt"));
}

TEST(InstallJournal, FullPathJoinsOnlyRelativeNames) {
  InstallJournal journal;
  EXPECT_EQ(journal.FullPath(u"a.txt"), u"a.txt");  // no base folder yet
  journal.SetBaseFolder(u"C:\\Dest");
  EXPECT_EQ(journal.FullPath(u"sub\\a.txt"), u"C:\\Dest\\sub\\a.txt");
  EXPECT_EQ(journal.FullPath(u"D:\\other\\a.txt"), u"D:\\other\\a.txt");
  EXPECT_EQ(journal.FullPath(u"\\\\server\\share\\a"), u"\\\\server\\share\\a");
  EXPECT_EQ(journal.FullPath(u"/tmp/a"), u"/tmp/a");
}

}  // namespace
}  // namespace qrx::test
