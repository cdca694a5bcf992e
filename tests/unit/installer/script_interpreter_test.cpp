#include "installer/script_interpreter.h"

#include <gtest/gtest.h>

#include "session/sfx_session.h"
#include "fake_script_host.h"

namespace qrx {
namespace {

using test::FakeScriptHost;

void RunAllPasses(FakeScriptHost& host, SfxSession& session) {
  for (ScriptPass pass : kScriptPassOrder) RunScriptPass(host, session, pass);
}

// Clears the recorded calls first, so the result belongs to this one pass. The session is passed
// by reference, which lets the caller check its flags afterwards.
std::vector<std::string> CallsIn(ScriptPass pass, const std::u16string& script, SfxSession& session,
                                 FakeScriptHost& host) {
  session.script_text = script;
  host.calls.clear();
  RunScriptPass(host, session, pass);
  return host.calls;
}

// The settings pass only sets flags, so the destination is still empty after it. The dialog pass
// then joins the registry's "C:\\Program Files" and the script's "Demo App" with a backslash, and
// uses the result for the field and its list.
TEST(ScriptInterpreter, WorkedExampleActsInItsPasses) {
  FakeScriptHost host;
  // The last part, ProgramFilesDir, is the value name; the fake joins root, key and name with
  // backslashes.
  host.registry[u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir"] = u"C:\\Program Files";
  SfxSession session;
  session.script_text =
      u"Path=Demo App\r\nSavePath\r\nTitle=Demo setup\r\nText\r\n{\r\nWelcome to the demo.\r\n}\r\n"
      u"Overwrite=1\r\nShortcut=D,demo.exe,,Starts the demo,Demo\r\nSetup=demo.exe /first\r\n";

  RunScriptPass(host, session, ScriptPass::PassSettings);
  EXPECT_TRUE(session.save_path);
  EXPECT_TRUE(session.destination.empty());
  EXPECT_TRUE(session.has_setup_command);
  EXPECT_TRUE(session.overwrite_all);
  EXPECT_TRUE(host.calls.empty());

  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(session.destination, u"C:\\Program Files\\Demo App");
  EXPECT_EQ(host.caption, u"Demo setup");
  EXPECT_EQ(session.intro_text, u"Welcome to the demo.\r\n");
  EXPECT_EQ(host.destination_text, u"C:\\Program Files\\Demo App");
  EXPECT_EQ(host.destination_choices, std::vector<std::u16string>{u"C:\\Program Files\\Demo App"});

  // Drops the lines of the dialog pass, so that the check below speaks for the next four passes
  // alone.
  host.calls.clear();
  for (ScriptPass pass : {ScriptPass::PassLicense, ScriptPass::PassTempFolder, ScriptPass::PassPresetup,
                          ScriptPass::PassDelete}) {
    RunScriptPass(host, session, pass);
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(session.license_text.empty());
  EXPECT_FALSE(session.temp_mode);

  RunScriptPass(host, session, ScriptPass::PassShortcut);
  RunScriptPass(host, session, ScriptPass::PassSetup);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"shortcut [D] [demo.exe] [] [Starts the demo] [Demo]",
                                                  "setup normal demo.exe /first"}));
  EXPECT_EQ(session.silent_level, 0);
}

// Level 1 sticks, whether it came from an earlier line or was set before the script ran, while
// level 2 can still be lowered to 0. A missing or non-numeric value counts as 2.
TEST(ScriptInterpreter, SilentLevelRules) {
  struct Case {
    std::u16string script;
    // The level the session already has before the script is read.
    std::int32_t start;
    std::int32_t level;
  } cases[] = {
      {u"Silent=1\nSilent=2", 0, 1},  // level 1 cannot be changed by the script
      {u"Silent=2\nSilent=0", 0, 0},
      {u"Silent=x", 0, 2},
      {u"Silent", 0, 2},
      {u"Silent=7", 0, 7},
      {u"Silent=0", 1, 1},            // from the command line
      {u"Silent=0", 2, 0},
  };
  for (const Case& c : cases) {
    FakeScriptHost host;
    SfxSession session;
    session.silent_level = c.start;
    session.script_text = c.script;
    RunScriptPass(host, session, ScriptPass::PassDialog);
    EXPECT_EQ(session.silent_level, c.level) << test::Narrow(c.script);
  }
}

// Later lines win over earlier ones. For Overwrite, 0 clears both flags and an unknown number
// leaves them alone. For Update, F and U add up in either letter case, while any other value, or
// none, clears both.
TEST(ScriptInterpreter, OverwriteUpdateAndSetupCodeValues) {
  struct Case {
    std::u16string script;
    bool overwrite_all, skip_all, freshen, update;
    bool code_enabled;
    // 1000 is what a session holds before any SetupCode line. 4294967297 is 2^32 + 1, so its low
    // 32 bits leave 1.
    std::int32_t offset;
  } cases[] = {
      {u"Overwrite", true, false, false, false, false, 1000},
      {u"Overwrite=2", false, true, false, false, false, 1000},
      {u"Overwrite=2\nOverwrite=0", false, false, false, false, false, 1000},
      {u"Overwrite=1\nOverwrite=3", true, false, false, false, false, 1000},  // 3 changes nothing
      {u"Update=f\nUpdate=U", false, false, true, true, false, 1000},
      {u"Update=F\nUpdate=U\nUpdate=x", false, false, false, false, false, 1000},
      {u"Update=U\nUpdate", false, false, false, false, false, 1000},
      {u"SetupCode", false, false, false, false, true, 1000},
      {u"SetupCode=-5", false, false, false, false, true, -5},
      {u"SetupCode=12abc", false, false, false, false, true, 12},
      {u"SetupCode=7\nSetupCode", false, false, false, false, true, 7},
      {u"SetupCode=4294967297", false, false, false, false, true, 1},  // kept in 32 bits
  };
  for (const Case& c : cases) {
    FakeScriptHost host;
    SfxSession session;
    session.script_text = c.script;
    RunScriptPass(host, session, ScriptPass::PassShortcut);  // these act in every pass
    SCOPED_TRACE(test::Narrow(c.script));
    EXPECT_EQ(session.overwrite_all, c.overwrite_all);
    EXPECT_EQ(session.skip_all, c.skip_all);
    EXPECT_EQ(session.freshen_only, c.freshen);
    EXPECT_EQ(session.update_only, c.update);
    EXPECT_EQ(session.setup_code_enabled, c.code_enabled);
    EXPECT_EQ(session.setup_code_offset, c.offset);
  }
}

// Modifiers ignore letter case, the last known one wins, and unknown words such as "odd" are
// passed over. Without a closing ">" there is no modifier list, and the whole value is the
// command.
TEST(ScriptInterpreter, SetupAndPresetupShowModifiers) {
  struct Case {
    std::u16string script;
    ScriptPass pass;
    std::vector<std::string> calls;
  } cases[] = {
      {u"Setup=<HIDE,MAX>setup.exe /q", ScriptPass::PassSetup, {"setup max setup.exe /q"}},
      {u"Setup=<hide setup.exe", ScriptPass::PassSetup, {"setup normal <hide setup.exe"}},
      {u"Setup=<min, odd>run.exe", ScriptPass::PassSetup, {"setup min run.exe"}},
      {u"Setup=<>x.exe", ScriptPass::PassSetup, {"setup normal x.exe"}},  // an empty modifier list
      {u"Presetup=<Hide>pre.cmd\nSetup=post.exe", ScriptPass::PassPresetup, {"presetup hide pre.cmd"}},
      {u"Setup=a.exe\nSetup=b.exe", ScriptPass::PassSetup, {"setup normal a.exe", "setup normal b.exe"}},
      {u"Setup=a.exe", ScriptPass::PassPresetup, {}},
  };
  for (Case& c : cases) {
    FakeScriptHost host;
    SfxSession session;
    EXPECT_EQ(CallsIn(c.pass, c.script, session, host), c.calls) << test::Narrow(c.script);
    // Holds in the last case too, where the presetup pass reads a Setup line but starts nothing.
    EXPECT_TRUE(session.has_setup_command);
  }
}

// Spaces at the end of block lines are cut and each line ends in CR LF, so "first   " gives
// "first\\r\\n". The second Text is joined to that with "<br>".
TEST(ScriptInterpreter, TextBlocksJoinWithBreaksAndValueTakesPrecedenceOverBlock) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u"Text\r\n{\r\nfirst   \r\nsecond \r\n}\r\nText=Hello\r\n{\r\nTitle=inner\r\n}\r\n";
  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(session.intro_text, u"first\r\nsecond\r\n<br>Hello");
  // The block after Text=Hello was not consumed, so its line acted as a command.
  EXPECT_EQ(host.caption, u"inner");
}

// The two commands belong to different passes: License is read in the license pass and TextDone in
// the dialog pass, so done_text is still empty after the first run.
TEST(ScriptInterpreter, LicenseAndTextDoneTakeTitleAndBlock) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text =
      u"License=Terms\r\n{\r\nAgree?\r\n}\r\nTextDone=Done\r\n{\r\nAll set.\r\n}\r\nLicense=Second\r\nTitle=x";
  RunScriptPass(host, session, ScriptPass::PassLicense);
  EXPECT_EQ(session.license_title, u"Second");   // a later License replaces both fields
  EXPECT_EQ(session.license_text, u"");           // no "{" after it: empty, so no dialog
  EXPECT_TRUE(session.done_text.empty());
  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(session.done_title, u"Done");
  EXPECT_EQ(session.done_text, u"All set.\r\n");
}

// In the license pass the two lines are license text and change nothing. In the dialog pass
// License does not take its block, and the same lines set the caption and the silent level.
TEST(ScriptInterpreter, BlockLinesAreCommandsInPassesWhereTheBlockIsNotRead) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u"License=T\r\n{\r\nTitle=from block\r\nSilent=2\r\n}\r\n";
  RunScriptPass(host, session, ScriptPass::PassLicense);
  EXPECT_EQ(session.silent_level, 0);
  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(host.caption, u"from block");
  EXPECT_EQ(session.silent_level, 2);
}

// A name without a value keeps its percent signs in the title. The Path value is expanded before
// it is used, so "\\%APP%" gives "\\Demo".
TEST(ScriptInterpreter, ValuesAreEnvironmentExpandedButBlocksAreNot) {
  FakeScriptHost host;
  host.environment[u"APP"] = u"Demo";
  SfxSession session;
  session.script_text = u"Title=%APP% setup %NONE%\r\nText\r\n{\r\n%APP%\r\n}\r\nPath=\\%APP%";
  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(host.caption, u"Demo setup %NONE%");
  EXPECT_EQ(session.intro_text, u"%APP%\r\n");
  EXPECT_EQ(session.destination, u"\\Demo");
}

// The first line has a single item and leaves no call at all. In the second the quotes hold
// "a,b.exe" together and are then removed.
TEST(ScriptInterpreter, ShortcutNeedsTwoItemsAndKeepsQuotedCommas) {
  FakeScriptHost host;
  SfxSession session;
  EXPECT_EQ(CallsIn(ScriptPass::PassShortcut, u"Shortcut=D\r\nShortcut=P,\"a,b.exe\",sub", session, host),
            std::vector<std::string>{"shortcut [P] [a,b.exe] [sub]"});
}

// Each line fails in its own way: a leading semicolon, a space before "=", a leading space,
// unknown words, an empty name and stray braces. A command name must begin at the first character
// of the line and run right up to the "=".
TEST(ScriptInterpreter, UnknownAndMalformedLinesAreIgnoredInEveryPass) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u";Title=x\r\nTitle =y\r\n Title=z\r\nhello world\r\n=\r\n}\r\n{\r\n";
  RunAllPasses(host, session);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(session.intro_text.empty());
}

// The order of the passes decides here, not the order of the lines. TempMode raises the level to 2
// in the settings pass; the dialog pass comes later, reads Silent=0 and lowers it again, although
// that line stands above TempMode.
TEST(ScriptInterpreter, TempModeForcesSilentTwoUnlessASilentLineFollowsInTheDialogPass) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u"TempMode";
  RunScriptPass(host, session, ScriptPass::PassSettings);
  EXPECT_TRUE(session.temp_mode);
  EXPECT_EQ(session.silent_level, 2);

  SfxSession withSilent;
  withSilent.script_text = u"Silent=0\r\nTempMode";
  RunScriptPass(host, withSilent, ScriptPass::PassSettings);
  RunScriptPass(host, withSilent, ScriptPass::PassDialog);
  EXPECT_EQ(withSilent.silent_level, 0);
}

TEST(ScriptInterpreter, DeleteActsOnlyInItsPass) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u"Delete=old.txt";
  for (ScriptPass pass : kScriptPassOrder) {
    host.calls.clear();
    RunScriptPass(host, session, pass);
    EXPECT_EQ(host.calls.empty(), pass != ScriptPass::PassDelete);
  }
}

}  // namespace
}  // namespace qrx

namespace qrx {
namespace {

// Records what the observer is told, as "line <start> <command>" and
// "block <line> <from>-<to> closed|open".
class RecordingObserver : public ScriptPassObserver {
 public:
  // Lines and blocks go into one list, so their order relative to each other is checked as well.
  std::vector<std::string> seen;
  // The command is written as its number, so the expected texts below depend on the enumerator
  // values: 1 for Text, 8 for License and 15 for a line that is no command.
  void OnCommandLine(std::size_t start, ScriptCommand command) override {
    seen.push_back("line " + std::to_string(start) + " " + std::to_string(static_cast<int>(command)));
  }
  // The first offset is the start of the command that owns the block; the range runs from its "{"
  // to one past its end.
  void OnBlock(std::size_t line, std::size_t from, std::size_t to, bool closed) override {
    seen.push_back("block " + std::to_string(line) + " " + std::to_string(from) + "-" + std::to_string(to) +
                   (closed ? " closed" : " open"));
  }
};

TEST(ScriptInterpreter, ObserverSeesEveryCommandLineAndBlockOfAPassAndChangesNothing) {
  const std::u16string script = u"Text\n{\nhi\n}\nFoo\nLicense=L\n{\nopen";
  test::FakeScriptHost plainHost, observedHost;
  SfxSession plain, observed;
  plain.script_text = observed.script_text = script;
  RecordingObserver observer;
  for (ScriptPass pass : {ScriptPass::PassDialog, ScriptPass::PassLicense}) {
    RunScriptPass(plainHost, plain, pass);
    RunScriptPass(observedHost, observed, pass, &observer);
  }
  EXPECT_EQ(observed.intro_text, plain.intro_text);
  EXPECT_EQ(observed.license_text, plain.license_text);
  EXPECT_EQ(observedHost.calls, plainHost.calls);
  const std::string none = std::to_string(static_cast<int>(ScriptCommand::None));
  const std::vector<std::string> expected = {
      // PassDialog: Text takes its block; the License block is read as lines.
      "line 0 1", "block 0 5-12 closed", "line 12 " + none, "line 16 8", "line 26 " + none, "line 28 " + none,
      // PassLicense: the Text block is read as lines; License takes a block that never closes.
      "line 0 1", "line 5 " + none, "line 7 " + none, "line 10 " + none, "line 12 " + none, "line 16 8",
      "block 16 26-32 open"};
  EXPECT_EQ(observer.seen, expected);
}

}  // namespace
}  // namespace qrx
