// The overwrite decision against scripted dialogs: the script's presets, each
// answer and whether it suppresses the closing message, the rename loop with
// its refused names, failed dialogs, and the decision driving a real engine run.
#include "installer/overwrite_prompt.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/engine_callbacks.h"
#include "session/sfx_session.h"
#include "engine_test_support.h"

namespace qrx {
namespace {

using namespace test;

class ScriptedDialogs : public OverwriteDialogs {
 public:
  // Holds the raw dialog results, with -1 standing for a dialog that failed.
  std::deque<int> replaceAnswers;
  // A result of 1 accepts the typed name, 0 cancels and -1 is a failed dialog.
  std::deque<std::pair<int, std::u16string>> renameAnswers;  // result and typed name
  std::vector<std::u16string> asked;                          // "replace NAME" / "rename NAME"

  int AskReplace(const std::u16string& name, std::uint64_t, std::uint64_t) override {
    asked.push_back(u"replace " + name);
    if (replaceAnswers.empty()) return kSkip;
    const int answer = replaceAnswers.front();
    replaceAnswers.pop_front();
    return answer;
  }
  int AskRename(std::u16string& name) override {
    asked.push_back(u"rename " + name);
    if (renameAnswers.empty()) return 0;
    auto [result, typed] = renameAnswers.front();
    renameAnswers.pop_front();
    if (result == 1) name = typed;
    return result;
  }
  void ExplainRefusedRename() override { asked.push_back(u"refused"); }
};

// When both presets are set, overwrite_all wins, as the third case shows. The answer flag stays
// false because nobody was asked.
TEST(OverwritePrompt, ScriptPresetsAnswerWithoutAskingAndLeaveTheClosingMessage) {
  struct Case {
    bool overwriteAll, skipAll;
    int answer;
  };
  for (const Case& c : {Case{true, false, kReplace}, Case{false, true, kSkip}, Case{true, true, kReplace}}) {
    SfxSession session;
    session.overwrite_all = c.overwriteAll;
    session.skip_all = c.skipAll;
    ScriptedDialogs dialogs;
    std::u16string name = u"a.txt";
    EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), c.answer);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(session.overwrite_prompt_answered);
  }
}

// Being unattended stands in for a yes, but skip_all still comes first. The queues are left empty,
// so a question that slipped through would appear in asked.
TEST(OverwritePrompt, UnattendedRunReplacesWithoutAskingUnlessTheScriptKeeps) {
  for (bool keep : {false, true}) {
    SfxSession session;
    session.unattended = true;
    session.skip_all = keep;  // Overwrite=2
    ScriptedDialogs dialogs;
    std::u16string name = u"a.txt";
    EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), keep ? kSkip : kReplace);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(session.overwrite_prompt_answered);
  }
}

// Only Cancel keeps the setup program from starting after the extraction.
TEST(OverwritePrompt, EveryAnswerButYesSuppressesTheClosingMessage) {
  // The answered field is the expected overwrite_prompt_answered: false for the two replace
  // answers, true for both skips, the cancel and the failed dialog.
  struct Case {
    int dialogResult;
    bool answered;
    bool cancelled = false;
  };
  // The -1 of a failed dialog is handed back as it is, not turned into kSkip, and it counts as
  // answered but not as cancelled.
  for (const Case& c : {Case{kReplace, false}, Case{kReplaceAll, false}, Case{kSkip, true}, Case{kSkipAll, true},
                        Case{kCancelExtraction, true, true}, Case{-1, true}}) {
    SCOPED_TRACE(c.dialogResult);
    SfxSession session;
    ScriptedDialogs dialogs;
    dialogs.replaceAnswers = {c.dialogResult};
    std::u16string name = u"sub\\a.txt";
    EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), c.dialogResult);
    EXPECT_EQ(dialogs.asked, std::vector<std::u16string>{u"replace sub\\a.txt"});
    EXPECT_EQ(name, u"sub\\a.txt");
    EXPECT_EQ(session.overwrite_prompt_answered, c.answered);
    EXPECT_EQ(session.overwrite_prompt_cancelled, c.cancelled);
  }
}

// The name comes back just as typed, without "sub\\" in front. Putting it into the old file's
// folder is left to the engine, which PromptedRun checks with sub/fresh.txt.
TEST(OverwritePrompt, RenameReturnsTheTypedName) {
  SfxSession session;
  ScriptedDialogs dialogs;
  dialogs.replaceAnswers = {kRename};
  dialogs.renameAnswers = {{1, u"fresh.txt"}};
  std::u16string name = u"sub\\a.txt";
  EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), kRename);
  EXPECT_EQ(name, u"fresh.txt");
  EXPECT_TRUE(session.overwrite_prompt_answered);
}

TEST(OverwritePrompt, CancelledRenameAsksTheSameQuestionAgain) {
  SfxSession session;
  ScriptedDialogs dialogs;
  dialogs.replaceAnswers = {kRename, kSkip};
  dialogs.renameAnswers = {{0, u""}};
  std::u16string name = u"sub\\a.txt";
  EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), kSkip);
  EXPECT_EQ(name, u"sub\\a.txt");
  EXPECT_EQ(dialogs.asked, (std::vector<std::u16string>{u"replace sub\\a.txt", u"rename sub\\a.txt",
                                                         u"replace sub\\a.txt"}));
}

// A refused name is explained, and RENAMEDLG comes back with what was typed.
TEST(OverwritePrompt, RefusedRenameSaysWhyAndAsksForTheNameAgain) {
  SfxSession session;
  ScriptedDialogs dialogs;
  dialogs.replaceAnswers = {kRename};
  dialogs.renameAnswers = {{1, u""}, {1, u"..\\out.txt"}, {1, u"out.txt"}};
  std::u16string name = u"sub\\a.txt";
  EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), kRename);
  EXPECT_EQ(name, u"out.txt");
  EXPECT_EQ(dialogs.asked, (std::vector<std::u16string>{u"replace sub\\a.txt", u"rename sub\\a.txt", u"refused",
                                                         u"rename ", u"refused", u"rename ..\\out.txt"}));
}

TEST(OverwritePrompt, RefusedRenameThenCancelAsksTheSameQuestionAgain) {
  SfxSession session;
  ScriptedDialogs dialogs;
  dialogs.replaceAnswers = {kRename, kReplace};
  dialogs.renameAnswers = {{1, u"C:\\elsewhere.txt"}, {0, u""}};
  std::u16string name = u"a.txt";
  EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), kReplace);
  EXPECT_EQ(name, u"a.txt");
  EXPECT_EQ(dialogs.asked, (std::vector<std::u16string>{u"replace a.txt", u"rename a.txt", u"refused",
                                                         u"rename C:\\elsewhere.txt", u"replace a.txt"}));
}

// A failed dialog is not asked again here, unlike a cancelled one. The caller gets kRename with
// the unchanged name, finds that file in place and has to raise the question anew.
TEST(OverwritePrompt, FailedRenameDialogRenamesToTheOldName) {
  SfxSession session;
  ScriptedDialogs dialogs;
  dialogs.replaceAnswers = {kRename};
  dialogs.renameAnswers = {{-1, u"ignored"}};
  std::u16string name = u"sub\\a.txt";
  EXPECT_EQ(AnswerOverwritePrompt(session, dialogs, name, 1, 1), kRename);
  EXPECT_EQ(name, u"sub\\a.txt");
}

// A bare name stays in the folder of the existing file, while a name with a separator is taken
// from the destination. That is why "..\\b.txt" is refused for "sub\\a.txt", although one step up
// from sub would still be inside.
TEST(IsUsableRename, OnlyNamesInsideTheDestination) {
  struct Case {
    const char16_t* existing;
    const char16_t* typed;
    bool usable;
  };
  // For "sub\\..\\..\\b.txt" the depth goes 1, 0, -1, and falling below 0 means outside the
  // destination.
  const Case cases[] = {
      {u"a.txt", u"b.txt", true},
      {u"sub\\a.txt", u"b.txt", true},             // stays in sub
      {u"sub\\a.txt", u"other\\b.txt", true},      // a path from the destination
      {u"sub\\a.txt", u"other/b.txt", true},
      {u"sub\\a.txt", u"sub\\a.txt", true},        // the same name: the engine asks again
      {u"sub\\a.txt", u"", false},
      {u"a.txt", u".", false},                     // the destination itself
      {u"a.txt", u" ", false},
      {u"sub\\a.txt", u"b\\. ", false},             // a folder, not a file
      {u"sub\\a.txt", u"new\\", false},
      {u"sub\\a.txt", u"b.", true},                 // written as «b.» through the long-path form
      {u"sub\\a.txt", u"..", false},               // sub\.. is the destination
      {u"a.txt", u"..", false},
      {u"a.txt", u"...", false},                   // dots only act as a parent reference
      {u"sub\\a.txt", u"..\\b.txt", false},        // leaves the destination
      {u"sub\\a.txt", u"sub\\..\\..\\b.txt", false},
      {u"a.txt", u"C:\\Windows\\b.txt", false},    // a drive
      {u"a.txt", u"C:b.txt", false},
      {u"a.txt", u"\\b.txt", false},               // the drive's root
      {u"a.txt", u"\\\\server\\share\\b.txt", false},
      {u"a.txt", u"/b.txt", false},
      {u"a.txt", u"nul", false},                   // a device, not a file
      {u"sub\\a.txt", u"CON.txt", false},
      {u"a.txt", u"x:y", false},                   // a drive-relative name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    EXPECT_EQ(IsUsableRename(c.existing, c.typed), c.usable);
  }
}

// The engine's callbacks answering with the real decision over scripted dialogs.
class PromptingCallbacks : public ScriptedCallbacks {
 public:
  // Public, so that a test can queue answers before the run and read the flags after it.
  SfxSession session;
  ScriptedDialogs dialogs;
  // The name is passed on by reference, so a typed name returns to the engine in the same string.
  int OnOverwritePrompt(std::u16string& name, std::int64_t size, std::uint64_t modified, int) override {
    return AnswerOverwritePrompt(session, dialogs, name, static_cast<std::uint64_t>(size), modified);
  }
};

// Both files of the archive already exist in the output folder with other content, so what a file
// holds after a run tells whether it was replaced or kept. Answers must be queued before Run is
// called.
class PromptedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = dir_.path() / "a.zip";
    // The order matters: one.txt comes first, so the first queued answer belongs to it and the
    // next ones to sub/two.txt.
    WriteAll(archive_, MiniZip({{"one.txt", "new one"}, {"sub/two.txt", "new two"}}));
    out_ = dir_.path() / "out";
    WriteAll(out_ / "one.txt", "old one");
    WriteAll(out_ / "sub/two.txt", "old two");
  }
  // Returns the result code of the engine, where the tests expect 0 for a run that kept or renamed
  // files.
  std::uint32_t Run() {
    ExtractOptions options;
    return RunIn(out_, archive_, options, callbacks_);
  }
  TempDir dir_;
  fs::path archive_, out_;
  PromptingCallbacks callbacks_;
};

// The skip goes to one.txt. Then two.txt is renamed to taken.txt, which exists in sub, so the next
// question names sub\\taken.txt, and the second rename to fresh.txt finds a free name. Both older
// files keep their content.
TEST_F(PromptedRun, RenameToAnExistingNameAsksAgainForThatName) {
  WriteAll(out_ / "sub/taken.txt", "taken");
  callbacks_.dialogs.replaceAnswers = {kSkip, kRename, kRename};
  callbacks_.dialogs.renameAnswers = {{1, u"taken.txt"}, {1, u"fresh.txt"}};
  EXPECT_EQ(Run(), 0u);
  EXPECT_EQ(callbacks_.dialogs.asked,
            (std::vector<std::u16string>{u"replace one.txt", u"replace sub\\two.txt", u"rename sub\\two.txt",
                                         u"replace sub\\taken.txt", u"rename sub\\taken.txt"}));
  EXPECT_EQ(ReadAll(out_ / "sub/fresh.txt"), "new two");
  EXPECT_EQ(ReadAll(out_ / "sub/taken.txt"), "taken");
  EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "old two");
}

// The queues hold far more answers than the engine may use. An empty one would answer with a skip
// and end the loop by itself, so the answers left over at the end show that the engine stopped on
// its own.
TEST_F(PromptedRun, RenameDialogThatAlwaysFailsEndsInASkip) {
  // Every RENAMEDLG fails, so every rename names the existing file again; the
  // engine stops asking after a bounded number of rounds and keeps the file.
  for (int i = 0; i < 1000; ++i) {
    callbacks_.dialogs.replaceAnswers.push_back(kRename);
    callbacks_.dialogs.renameAnswers.push_back({-1, u""});
  }
  Run();
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "old one");
  EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "old two");
  // Each round adds a replace and a rename question, so fewer than 400 entries means fewer than
  // 200 full rounds for both files together.
  EXPECT_LT(callbacks_.dialogs.asked.size(), 400u);  // bounded rounds for each of the two files
  EXPECT_FALSE(callbacks_.dialogs.replaceAnswers.empty());
}

// There is one failed dialog for each file. The run still ends with 0, so a failed question counts
// as a kept file and not as an extraction error.
TEST_F(PromptedRun, FailedReplaceDialogKeepsEveryFile) {
  callbacks_.dialogs.replaceAnswers = {-1, -1};
  EXPECT_EQ(Run(), 0u);
  EXPECT_EQ(ReadAll(out_ / "one.txt"), "old one");
  EXPECT_EQ(ReadAll(out_ / "sub/two.txt"), "old two");
  EXPECT_TRUE(callbacks_.session.overwrite_prompt_answered);
}

}  // namespace
}  // namespace qrx
