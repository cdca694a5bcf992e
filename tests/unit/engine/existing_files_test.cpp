// Existing output files: the overwrite prompt and its answers, the update and
// freshen rules, read-only files, links in a file's place, renames, and a
// cancel during the run.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/engine_callbacks.h"
#include "engine/extract_options.h"
#include "engine/extraction_context.h"
#include "engine/output_files.h"
#include "foundation/error_tracker.h"
#include "engine_test_support.h"
#include "recording_sink.h"

namespace qrx {
namespace {

using namespace test;

// The archive has three members and the folder already holds the first two, so each test starts
// with two files to be asked about and one member, three.txt, that can be created without asking.
class ExistingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = dir_.path() / "a.zip";
    WriteAll(archive_, MiniZip({{"one.txt", "new one"}, {"sub/two.txt", "new two"}, {"three.txt", "new three"}}));
    out_ = dir_.path() / "out";
    WriteAll(out_ / "one.txt", "old one");
    WriteAll(out_ / "sub/two.txt", "old two");
  }
  std::uint32_t Run(ExtractOptions& options) { return RunIn(out_, archive_, options, callbacks_); }

  TempDir dir_;
  fs::path archive_, out_;
  ScriptedCallbacks callbacks_;
};

TEST_F(ExistingFiles, PromptAnswersDecidePerFileAndForTheRest) {
  ExtractOptions options;
  // Answers go out in archive order: one.txt is kept, sub/two.txt is replaced, and three.txt does
  // not exist yet and takes none.
  callbacks_.answers = {{kSkip, ""}, {kReplace, ""}};
  EXPECT_EQ(Run(options), 0u);
  EXPECT_EQ(callbacks_.prompts, (std::vector<std::string>{"one.txt", "sub\\two.txt"}));
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "old one");
  EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "new two");
  EXPECT_EQ(ReadAll(out_ / "three.txt"), "new three");

  // "Replace all" on the first prompt answers the later ones.
  WriteAll(out_ / "three.txt", "old three");
  callbacks_.prompts.clear();
  // One answer for three existing files: had the engine asked again, the empty script would have
  // said kSkip and three.txt would still be old.
  callbacks_.answers = {{kReplaceAll, ""}};
  EXPECT_EQ(Run(options), 0u);
  EXPECT_EQ(callbacks_.prompts.size(), 1u);
  // The choice for all files is written into the caller's options, so reusing them would go on
  // replacing without a prompt.
  EXPECT_EQ(options.overwriteMode, 1);
  EXPECT_EQ(ReadAll(out_ / "three.txt"), "new three");
}

TEST_F(ExistingFiles, SkipAllAndCancelAnswers) {
  ExtractOptions options;
  callbacks_.answers = {{kSkipAll, ""}};
  EXPECT_EQ(Run(options), 0u);  // three.txt was still created
  EXPECT_EQ(callbacks_.prompts.size(), 1u);
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "old one");  // the file asked about is kept too
  EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "old two");

  // three.txt would be created without a prompt, so its absence after the run shows that the loop
  // ended and not that the file was skipped.
  fs::remove(out_ / "three.txt");
  ExtractOptions again;
  callbacks_.answers = {{kCancelExtraction, ""}};
  Run(again);
  EXPECT_FALSE(fs::exists(out_ / "three.txt"));  // the loop stopped at the first prompt
}

TEST_F(ExistingFiles, CancelledPromptEndsTheRunAsCancelled) {
  // Cancel stops the loop without the cancel flag: whether or not a file was
  // replaced first, the run ends as cancelled, not as "no files" or success;
  // a code set before the cancel is kept.
  struct Case {
    std::deque<std::pair<int, std::string>> answers;
    QRX_EXIT before;
    std::uint32_t result;
    QRX_EXIT code;
  };
  const Case cases[] = {
      {{{kCancelExtraction, ""}}, XC_SUCCESS, XC_USER_BREAK, XC_USER_BREAK},
      {{{kReplace, ""}, {kCancelExtraction, ""}}, XC_SUCCESS, XC_USER_BREAK, XC_USER_BREAK},
      {{{kCancelExtraction, ""}}, XC_CREATE, XC_USER_BREAK, XC_CREATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    Errors().RaiseExitCode(XC_SUCCESS);
    Errors().RaiseExitCode(c.before);
    fs::remove(out_ / "three.txt");
    ExtractOptions options;
    callbacks_.answers = c.answers;
    EXPECT_EQ(Run(options), c.result);
    EXPECT_EQ(Errors().ExitCode(), c.code);
    EXPECT_FALSE(fs::exists(out_ / "three.txt"));
  }
  Errors().RaiseExitCode(XC_SUCCESS);
}

TEST_F(ExistingFiles, UpdateOnlySkipsFilesThatAreNotOlderWithoutAsking) {
  ExtractOptions options;
  options.updateOnly = true;
  // one.txt newer than the entry, two.txt older.
  struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  // The first slot is the access time, which UTIME_OMIT leaves alone, and the second the
  // modification time: 2000000000 lies in 2033, after the entries' 2021.
  ASSERT_EQ(::utimensat(AT_FDCWD, (out_ / "one.txt").c_str(), times, 0), 0);
  times[1] = {100000000, 0};
  ASSERT_EQ(::utimensat(AT_FDCWD, (out_ / "sub/two.txt").c_str(), times, 0), 0);
  callbacks_.answers = {{kReplace, ""}};
  EXPECT_EQ(Run(options), 0u);
  EXPECT_EQ(callbacks_.prompts, std::vector<std::string>{"sub\\two.txt"});
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "old one");
  EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "new two");
}

TEST_F(ExistingFiles, FreshenOnlyCreatesNothingNew) {
  ExtractOptions options;
  options.freshenOnly = true;
  options.overwriteMode = 1;
  struct timespec old[2] = {{0, UTIME_OMIT}, {100000000, 0}};  // 1973: older than the entries
  ASSERT_EQ(::utimensat(AT_FDCWD, (out_ / "one.txt").c_str(), old, 0), 0);
  EXPECT_EQ(Run(options), 0u);
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "new one");
  EXPECT_FALSE(fs::exists(out_ / "three.txt"));
}

TEST_F(ExistingFiles, ReadOnlyFileIsReplaced) {
  // An ordinary user cannot open a 0444 file for writing, so new content means the engine dealt
  // with the mode or the file first. Root is not bound by the mode.
  ASSERT_EQ(::chmod((out_ / "one.txt").c_str(), 0444), 0);
  ExtractOptions options;
  options.overwriteMode = 1;
  EXPECT_EQ(Run(options), 0u);
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "new one");
}

TEST_F(ExistingFiles, LinkInAFilesPlaceIsReplacedNotWrittenThrough) {
  const fs::path outside = dir_.path() / "outside.txt";
  WriteAll(outside, "precious");
  fs::remove(out_ / "one.txt");
  // Opening one.txt for writing would follow the link and change outside.txt, so the link itself
  // has to go before the new file is made.
  fs::create_symlink(outside, out_ / "one.txt");
  for (int mode : {0, 1}) {  // asked and answered "replace", and replace-all without asking
    SCOPED_TRACE(mode);
    ExtractOptions options;
    options.overwriteMode = mode;
    callbacks_.answers = {{kReplace, ""}, {kReplace, ""}};
    EXPECT_EQ(Run(options), 0u);
    EXPECT_EQ(ReadAll(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(out_ / "one.txt"));
    EXPECT_EQ(ReadAll(out_ / "one.txt"), "new one");
    fs::remove(out_ / "one.txt");
    fs::create_symlink(outside, out_ / "one.txt");
  }
}

// A link already in the destination on the way to a member (a folder link
// a user planted before an elevated installation) is never followed: the
// member fails as a file that cannot be created, the link is named, and
// nothing lands where it leads. Members beside it still come out.
TEST_F(ExistingFiles, LinksOnTheWayToAMemberAreNotFollowed) {
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside / "inner");
  fs::remove_all(out_ / "sub");
  fs::create_directory_symlink(outside, out_ / "sub");
  struct Case { const char* what; std::string name; };
  const Case cases[] = {
      {"a file in the linked folder", "sub/two.txt"},
      {"a file below it", "sub/inner/deep.txt"},
      {"a folder below it", "sub/inner/made/"},
      {"the link itself as a folder entry", "sub/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool folder = c.name.back() == '/';
    WriteAll(archive_, MiniZip({{c.name, folder ? "" : "through"}, {"three.txt", "new three"}}));
    RecordingSink sink;
    Errors().SetSink(&sink);
    ExtractOptions options;
    options.overwriteMode = 1;
    const std::uint32_t code = Run(options);
    Errors().SetSink(nullptr);
    EXPECT_EQ(code, static_cast<std::uint32_t>(XC_CREATE));
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].rfind(u"Cannot create sub", 0), 0u) << U8(sink.lines[0]);
    const std::u16string named = U16((out_ / "sub").string()) + u" is a link to another place";
    EXPECT_EQ(sink.lines[1].rfind(named, 0), 0u) << U8(sink.lines[1]);
    EXPECT_EQ(Snapshot(outside), (std::map<std::string, std::string>{{"inner", "D"}}));
    EXPECT_EQ(ReadAll(out_ / "three.txt"), "new three");
    EXPECT_TRUE(fs::is_symlink(out_ / "sub"));
  }
}

TEST_F(ExistingFiles, RenameKeepsTheFolderAndAsksAgainForAnExistingName) {
  WriteAll(out_ / "sub/taken.txt", "taken");
  ExtractOptions options;
  // one.txt is skipped. taken.txt becomes sub\taken.txt, which exists and brings a third prompt;
  // fresh.txt becomes sub\fresh.txt, which is free and is written without asking.
  callbacks_.answers = {{kSkip, ""}, {kRename, "taken.txt"}, {kRename, "fresh.txt"}};
  EXPECT_EQ(Run(options), 0u);
  EXPECT_EQ(callbacks_.prompts, (std::vector<std::string>{"one.txt", "sub\\two.txt", "sub\\taken.txt"}));
  EXPECT_EQ(ReadAll(out_ / "sub/fresh.txt"), "new two");
  EXPECT_EQ(ReadAll(out_ / "sub/taken.txt"), "taken");
  EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "old two");
}

TEST_F(ExistingFiles, FailedPromptKeepsTheExistingFile) {
  // -1 is what a prompt answers when its dialog could not be shown; no
  // answer outside the known ones may replace a file.
  for (int answer : {-1, 5, 7, 100}) {
    SCOPED_TRACE(answer);
    ExtractOptions options;
    callbacks_.answers = {{answer, ""}, {answer, ""}};
    EXPECT_EQ(Run(options), 0u);
    EXPECT_EQ(ReadAll(out_ / "one.txt"), "old one");
    EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "old two");
    EXPECT_EQ(options.overwriteMode, 0);
    // Gives the next pass a member to create again; left in place, three.txt would be a third
    // prompt with no scripted answer.
    fs::remove(out_ / "three.txt");
  }
}

// A new name with no separator and no drive colon stays in the old name's folder; with either it
// is taken as given. The folder part keeps its own spelling, slashes included.
TEST(OutputFiles, RenamedOutputNameKeepsTheFolderOfAPlainName) {
  struct Case {
    const char16_t* name;
    const char16_t* newName;
    const char16_t* expected;
  };
  for (const Case& c : {Case{u"sub\\two.txt", u"fresh.txt", u"sub\\fresh.txt"},
                        Case{u"one.txt", u"fresh.txt", u"fresh.txt"},
                        Case{u"sub\\two.txt", u"other\\x.txt", u"other\\x.txt"},
                        Case{u"sub\\two.txt", u"other/x.txt", u"other/x.txt"},
                        Case{u"sub\\two.txt", u"C:x.txt", u"C:x.txt"},
                        Case{u"a/b/c.txt", u"d.txt", u"a/b/d.txt"}}) {
    EXPECT_EQ(RenamedOutputName(c.name, c.newName), c.expected);
  }
}

TEST_F(ExistingFiles, PromptThatKeepsNamingExistingFilesEndsInASkip) {
  ExtractOptions options;
  // one.txt exists throughout, so renaming it to itself asks the same question over and over; the
  // old content must survive that.
  for (int i = 0; i < 200; ++i) callbacks_.answers.push_back({kRename, "one.txt"});
  Run(options);
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "old one");
}

TEST(EngineCancel, CancelDuringTheRunEndsWithUserBreak) {
  TempDir dir;
  std::vector<MiniEntry> entries;
  for (int i = 0; i < 10; ++i) entries.push_back({"f" + std::to_string(i), "data"});
  WriteAll(dir.path() / "a.zip", MiniZip(entries));
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  // f0 to f2 pass, and the status line of f3, the fourth, sets the flag.
  callbacks.cancelAfterEntries = 3;
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "a.zip", options, callbacks), 255u);
  EXPECT_LT(callbacks.entryStatus.size(), 10u);
  // The member being extracted when the cancel came is not left behind.
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "f3"));
}

TEST(OutputFiles, FolderChainSkipsDriveRootAndTheName) {
  TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  // True says the last part is a file name, so only a and a\b are made; with false below, y
  // becomes a folder too.
  EXPECT_TRUE(CreateFolderChain(u"a\\b\\c.txt", true));
  EXPECT_TRUE(fs::is_directory("a/b"));
  EXPECT_FALSE(fs::exists("a/b/c.txt"));
  EXPECT_TRUE(CreateFolderChain(u"x\\y", false));
  EXPECT_TRUE(fs::is_directory("x/y"));
  // Has to happen before dir is destroyed: its folder is deleted then, and fs::current_path()
  // fails in a current folder that no longer exists.
  fs::current_path(previous);
}

TEST(OutputFiles, FolderTimesStopGrowingPastTheirLimit) {
  FolderTimes times;
  const std::u16string name(1000000, u'a');
  // The limit is tested before a name is added: 99 names make 99,000,000 units, so the 100th still
  // goes in, and the other 100 calls are dropped.
  for (int i = 0; i < 200; ++i) times.Record(name, 1, 0, 0);
  EXPECT_EQ(times.Count(), 100u);  // 100 records pass 99,999,999 units; then none
}

TEST(OutputFiles, DosTimeZeroIsNoTime) {
  EXPECT_EQ(DosTimeToTime(0), 0u);
  // Midnight has all its time bits zero, yet with a date in the upper half the value must still
  // convert.
  EXPECT_NE(DosTimeToTime((41u << 25) | (6u << 21) | (15u << 16)), 0u);
}

}  // namespace
}  // namespace qrx

namespace qrx {
namespace {

using namespace test;

TEST(MemberOutput, PresizedFileIsCutWhereTheDataEnded) {
  // 1.5 MB of stored data declared as 2 MB: the file is pre-sized to 2 MB,
  // then cut where the data ended (the CRC of the data itself matches).
  TempDir dir;
  const std::string data(1500000, 'p');
  // The initialiser goes by position, so the fields before declaredSize are spelled out with their
  // defaults.
  WriteAll(dir.path() / "a.zip", MiniZip({{"big.bin", data, MiniEntry{}.dosTime, 0, 0, 0, 2000000}}));
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "a.zip", options, callbacks), 0u);
  EXPECT_EQ(fs::file_size(dir.path() / "out" / "big.bin"), data.size());
}

TEST(MemberOutput, EveryRunStartsFresh) {
  TempDir dir;
  WriteAll(dir.path() / "a.zip", MiniZip({{"a.txt", "A"}}));
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  // The context outlives a run, so the test dirties it first to show that a run clears what it
  // finds.
  EngineContext().storeWindow[123] = 7;
  EngineContext().password.Set(u"left over");
  ASSERT_EQ(RunIn(dir.path() / "out", dir.path() / "a.zip", options, callbacks), 0u);
  const ExtractionContext& ctx = EngineContext();
  EXPECT_EQ(ctx.storeWindow[123], 0);
  EXPECT_FALSE(ctx.password.IsSet());
  EXPECT_EQ(ctx.inputBlock, nullptr);
  EXPECT_EQ(ctx.decoderState, nullptr);
  EXPECT_EQ(ctx.cipherState, nullptr);
  EXPECT_EQ(ctx.archiveFile, nullptr);
  EXPECT_EQ(ctx.outputFile, nullptr);
}

}  // namespace
}  // namespace qrx
