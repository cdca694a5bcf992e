#include "installer/setup_program.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "session/sfx_session.h"
#include "fake_script_host.h"

namespace qrx {
namespace {

using test::Narrow;

// Answers from tables and records every call as one line.
class FakeSetupSystem : public SetupProgramSystem {
 public:
  std::set<std::u16string> existing;
  bool start_succeeds = true;
  // When false, Start succeeds but leaves the caller's process untouched, so the runner has to go
  // by the value it set beforehand.
  bool gives_process = true;
  bool dialog_visible = true;
  bool exit_code_readable = true;
  std::vector<std::uint32_t> exit_codes;  // one per started process, in order

  std::vector<std::string> calls;
  std::vector<SetupShellRequest> requests;

  bool Exists(const std::u16string& path) override { return existing.count(path) != 0; }
  std::u16string FullPath(const std::u16string& path) override { return u"C:\\Dest\\" + path; }
  bool Start(const SetupShellRequest& request, Process& process) override {
    requests.push_back(request);
    calls.push_back("start " + Narrow(request.file));
    if (!start_succeeds) return false;
    if (gives_process) process = &process_tag_;
    return true;
  }
  bool IsDialogVisible() override { return dialog_visible; }
  void HideDialog() override {
    calls.push_back("hide");
    dialog_visible = false;
  }
  void ShowDialog() override {
    calls.push_back("show");
    dialog_visible = true;
  }
  void WaitForInputIdle(Process process, std::uint32_t limitMs) override {
    calls.push_back("idle " + std::to_string(limitMs) + (process == &process_tag_ ? "" : " ?"));
  }
  void WaitForExit(Process) override { calls.push_back("wait"); }
  bool ReadExitCode(Process, std::uint32_t& code) override {
    calls.push_back("exit code");
    if (!exit_code_readable) return false;
    code = next_code_ < exit_codes.size() ? exit_codes[next_code_++] : 0;
    return true;
  }
  void Close(Process) override { calls.push_back("close"); }

 private:
  int process_tag_ = 0;
  std::size_t next_code_ = 0;
};

using Calls = std::vector<std::string>;

TEST(SplitSetupCommand, SpaceSlashAndQuotes) {
  struct Case {
    const char16_t* text;
    const char16_t* program;
    const char16_t* parameters;
    bool has_parameters;
  };
  // A separating space is dropped, but a slash stays with the parameters. One space goes at most:
  // in "setup.exe  -a b" the second remains in front of "-a b". has_parameters tells that a
  // separator or closing quote was found, so it is true for "setup.exe " although the parameters
  // are empty.
  const Case cases[] = {
      {u"setup.exe /silent", u"setup.exe", u"/silent", true},
      {u"setup.exe/silent", u"setup.exe", u"/silent", true},
      {u"setup.exe", u"setup.exe", u"", false},
      {u"setup.exe ", u"setup.exe", u"", true},
      {u"setup.exe  -a b", u"setup.exe", u" -a b", true},
      // The closing quote ends the program; the parameters are the rest after it.
      {u"\"C:\\My Apps\\setup.exe\" /q \"x y\"", u"C:\\My Apps\\setup.exe", u" /q \"x y\"", true},
      {u"\"C:\\My Apps\\setup.exe\"/q", u"C:\\My Apps\\setup.exe", u"/q", true},
      {u"\"my setup.exe\"", u"my setup.exe", u"", true},
      // A quote that is never closed: everything after it is the program.
      {u"\"my setup.exe /q", u"my setup.exe /q", u"", false},
      // A "/" after any character ends the program, also inside a path.
      {u"bin/setup.exe", u"bin", u"/setup.exe", true},
  };
  for (const Case& c : cases) {
    SetupCommandParts parts = SplitSetupCommand(c.text);
    EXPECT_EQ(parts.program, c.program) << Narrow(c.text);
    EXPECT_EQ(parts.parameters, c.parameters) << Narrow(c.text);
    EXPECT_EQ(parts.has_parameters, c.has_parameters) << Narrow(c.text);
  }
}

TEST(RunSetupProgram, RequestTakesVerbFullPathShowModeAndParameters) {
  FakeSetupSystem system;
  system.existing = {u"setup.exe", u"driver.INF"};
  SfxSession session;
  session.setup_parameters = u"/from-command-line";

  RunSetupProgram(system, session, u"setup.exe /own", ShowMode::Maximize, false);
  RunSetupProgram(system, session, u"setup.exe", ShowMode::Normal, false);
  RunSetupProgram(system, session, u"missing.exe ", ShowMode::Minimize, false);
  RunSetupProgram(system, session, u"driver.INF", ShowMode::Hide, false);
  RunSetupProgram(system, session, u"setup.exe", ShowMode::Hide, true);

  ASSERT_EQ(system.requests.size(), 5u);
  const SetupShellRequest& own = system.requests[0];
  EXPECT_EQ(own.file, u"C:\\Dest\\setup.exe");
  EXPECT_EQ(own.parameters, u"/own");
  EXPECT_EQ(own.verb, u"");
  EXPECT_EQ(own.show, ShowMode::Maximize);
  EXPECT_FALSE(own.suppress_error_ui);
  // Setup without parameters of its own takes those of the command line.
  EXPECT_EQ(system.requests[1].parameters, u"/from-command-line");
  // A name that does not exist is handed on as written; empty parameters count as none.
  EXPECT_EQ(system.requests[2].file, u"missing.exe");
  EXPECT_EQ(system.requests[2].parameters, u"/from-command-line");
  EXPECT_EQ(system.requests[2].show, ShowMode::Minimize);
  // The .INF extension, here in upper case, gives the verb Install, while the setup.exe request
  // above has an empty verb.
  EXPECT_EQ(system.requests[3].verb, u"Install");
  EXPECT_EQ(system.requests[3].file, u"C:\\Dest\\driver.INF");
  // Presetup never gets the command line's parameters and shows no shell error box.
  EXPECT_EQ(system.requests[4].parameters, u"");
  EXPECT_TRUE(system.requests[4].suppress_error_ui);
  EXPECT_EQ(system.requests[4].show, ShowMode::Hide);
}

TEST(RunSetupProgram, UnattendedRunShowsNoShellErrorBoxForSetupEither) {
  FakeSetupSystem system;
  SfxSession session;
  session.unattended = true;
  RunSetupProgram(system, session, u"missing.exe", ShowMode::Normal, false);
  ASSERT_EQ(system.requests.size(), 1u);
  EXPECT_TRUE(system.requests[0].suppress_error_ui);
}

TEST(RunSetupProgram, WaitsOnlyForTempModePresetupOrSetupCode) {
  struct Case {
    const char* what;
    bool temp_mode, setup_code, presetup;
    Calls calls;
  };
  const Calls runsAlone = {"start C:\\Dest\\setup.exe", "close"};
  // Every program waited for has its code read, for the run log; only
  // SetupCode makes it the installer's.
  const Calls waitsHidden = {"start C:\\Dest\\setup.exe", "hide", "idle 2000", "wait", "exit code", "close"};
  const Calls presetup = {"start C:\\Dest\\setup.exe", "hide", "idle 2000", "wait", "exit code", "close", "show"};
  const Calls collects = {"start C:\\Dest\\setup.exe", "hide", "idle 2000", "wait", "exit code", "close"};
  const Case cases[] = {
      {"plain Setup", false, false, false, runsAlone},
      {"TempMode", true, false, false, waitsHidden},
      {"SetupCode", false, true, false, collects},
      {"Presetup shows the dialog again", false, false, true, presetup},
      {"Presetup collects no exit code", false, true, true, presetup},
  };
  for (const Case& c : cases) {
    FakeSetupSystem system;
    system.existing = {u"setup.exe"};
    system.exit_codes = {4};
    SfxSession session;
    session.temp_mode = c.temp_mode;
    session.setup_code_enabled = c.setup_code;
    RunSetupProgram(system, session, u"setup.exe", ShowMode::Normal, c.presetup);
    EXPECT_EQ(system.calls, c.calls) << c.what;
    EXPECT_EQ(session.setup_exit_code_known, c.setup_code && !c.presetup) << c.what;
    ASSERT_EQ(session.started_programs.size(), 1u) << c.what;
    EXPECT_EQ(session.started_programs[0].exit_code_known, c.calls != runsAlone) << c.what;
    EXPECT_EQ(system.dialog_visible, (!c.temp_mode && !c.setup_code) || c.presetup) << c.what;
  }
}

TEST(RunSetupProgram, DialogThatIsNotShownIsNeitherHiddenNorShown) {
  FakeSetupSystem system;
  system.dialog_visible = false;
  SfxSession session;
  RunSetupProgram(system, session, u"prepare.exe", ShowMode::Normal, true);
  EXPECT_EQ(system.calls, (Calls{"start prepare.exe", "idle 2000", "wait", "exit code", "close"}));
}

TEST(RunSetupProgram, SetupCodeKeepsTheLargestUnsignedExitCode) {
  struct Case {
    std::vector<std::uint32_t> codes;
    std::uint32_t expected;
  };
  // The last two rows separate unsigned from signed comparison: 0xFFFFFFFF read as signed is -1
  // and would lose to 3, and 0x80000000 would lose to 7. The row with 0 shows that a zero code
  // still counts as known.
  for (const Case& c : {Case{{5, 2}, 5}, Case{{2, 5}, 5}, Case{{3}, 3}, Case{{0}, 0},
                        Case{{0xFFFFFFFFu, 3}, 0xFFFFFFFFu}, Case{{7, 0x80000000u}, 0x80000000u}}) {
    FakeSetupSystem system;
    system.exit_codes = c.codes;
    SfxSession session;
    session.setup_code_enabled = true;
    // The session is kept across the runs of a row; a later smaller code, such as 2 after 5, must
    // not replace the stored one.
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      RunSetupProgram(system, session, u"setup.exe", ShowMode::Normal, false);
    }
    EXPECT_TRUE(session.setup_exit_code_known);
    EXPECT_EQ(session.setup_exit_code, c.expected);
  }
}

TEST(RunSetupProgram, UnreadableExitCodeIsNotCollected) {
  FakeSetupSystem system;
  system.exit_code_readable = false;
  SfxSession session;
  session.setup_code_enabled = true;
  RunSetupProgram(system, session, u"setup.exe", ShowMode::Normal, false);
  EXPECT_FALSE(session.setup_exit_code_known);
  // The known flag is what separates this 0 from a program that really returned 0.
  EXPECT_EQ(session.setup_exit_code, 0u);
}

TEST(RunSetupProgram, FailedStartIsNotWaitedForAndLeavesTheDialog) {
  FakeSetupSystem system;
  system.start_succeeds = false;
  SfxSession session;
  // Either flag would make a started program be waited for, so the short call list is due to the
  // failed start.
  session.temp_mode = true;
  session.setup_code_enabled = true;
  RunSetupProgram(system, session, u"readme.txt", ShowMode::Normal, false);
  EXPECT_EQ(system.calls, (Calls{"start readme.txt"}));
  EXPECT_FALSE(session.setup_exit_code_known);
  EXPECT_EQ(session.cleanup_delay_ms, 0);
  EXPECT_TRUE(system.dialog_visible);
}

TEST(RunSetupProgram, EmptyAndOverlongCommandsDoNothing) {
  FakeSetupSystem system;
  SfxSession session;
  EXPECT_EQ(RunSetupProgram(system, session, u"", ShowMode::Normal, false), SetupOutcome::kIgnored);
  EXPECT_EQ(RunSetupProgram(system, session, u"a.exe " + std::u16string(kMaxSetupCommandLength - 5, u'p'),
                            ShowMode::Normal, false),
            SetupOutcome::kIgnored);
  EXPECT_TRUE(system.calls.empty());
  // The longest command: a short program and long parameters reach the shell.
  EXPECT_EQ(RunSetupProgram(system, session, u"a.exe " + std::u16string(kMaxSetupCommandLength - 6, u'p'),
                            ShowMode::Normal, false),
            SetupOutcome::kHandedOn);
  EXPECT_EQ(system.requests.size(), 1u);
}

TEST(RunSetupProgram, ProgramNamesLongerThanTheShellTakesAreNeverHandedOn) {
  struct Case {
    const char* what;
    std::u16string command;
    bool exists;  // the program is in the destination, which makes it a full path ("C:\Dest\" + name)
    SetupOutcome outcome;
  };
  const std::u16string longest(kMaxShellPathUnits, u'a');
  const Case cases[] = {
      {"the longest name", longest, false, SetupOutcome::kHandedOn},
      {"one unit more", longest + u"a", false, SetupOutcome::kProgramTooLong},
      {"20,000 units with parameters", std::u16string(20000, u'b') + u".exe /s", false, SetupOutcome::kProgramTooLong},
      {"quoted", u"\"" + std::u16string(2000, u'c') + u"\" /s", false, SetupOutcome::kProgramTooLong},
      {"a full path that grows too long", std::u16string(kMaxShellPathUnits - 3, u'd'), true,
       SetupOutcome::kProgramTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool presetup : {false, true}) {
      FakeSetupSystem system;
      const SetupCommandParts parts = SplitSetupCommand(c.command);
      if (c.exists) system.existing.insert(parts.program);
      SfxSession session;
      session.temp_mode = true;
      std::u16string program;
      EXPECT_EQ(RunSetupProgram(system, session, c.command, ShowMode::Normal, presetup, &program), c.outcome);
      EXPECT_EQ(system.requests.size(), c.outcome == SetupOutcome::kHandedOn ? 1u : 0u);
      if (c.outcome == SetupOutcome::kProgramTooLong) {
        EXPECT_TRUE(system.calls.empty());  // nothing started, waited for or hidden
        EXPECT_EQ(program, c.exists ? u"C:\\Dest\\" + parts.program : parts.program);
      }
    }
  }
}

TEST(RunSetupProgram, DocumentUnderTempModeDelaysTheCleanup) {
  struct Case {
    const char16_t* command;
    bool temp_mode, setup_code, presetup, gives_process;
    std::int32_t delay;
  };
  // The delay needs all of these: temp mode, no exit code collection, no Presetup, and a program
  // that does not end in .exe, whether in upper or lower case. Parameters play no part, so
  // "SETUP.EXE /q" gives 0 and "install.cmd /q" gives 7000.
  const Case cases[] = {
      {u"readme.txt", true, false, false, true, 7000},
      {u"readme.txt", true, false, false, false, 7000},  // no process handle: not waited for, still delayed
      {u"setup", true, false, false, true, 7000},        // no extension
      {u"install.cmd /q", true, false, false, true, 7000},
      {u"setup.exe", true, false, false, true, 0},
      {u"SETUP.EXE /q", true, false, false, true, 0},
      {u"readme.txt", false, false, false, true, 0},
      {u"readme.txt", true, true, false, true, 0},
      {u"readme.txt", true, false, true, true, 0},
  };
  for (const Case& c : cases) {
    FakeSetupSystem system;
    system.gives_process = c.gives_process;
    system.exit_codes = {0};
    SfxSession session;
    session.temp_mode = c.temp_mode;
    session.setup_code_enabled = c.setup_code;
    RunSetupProgram(system, session, c.command, ShowMode::Normal, c.presetup);
    EXPECT_EQ(session.cleanup_delay_ms, c.delay) << Narrow(c.command);
  }
}

TEST(RunSetupProgram, WithoutAProcessHandleNothingIsWaitedForOrClosed) {
  FakeSetupSystem system;
  system.gives_process = false;
  SfxSession session;
  session.setup_code_enabled = true;
  RunSetupProgram(system, session, u"notes.txt", ShowMode::Normal, false);
  // Hiding comes before the handle is looked at, so the dialog disappears even though there is
  // nothing to wait for, and it is not shown again.
  EXPECT_EQ(system.calls, (Calls{"start notes.txt", "hide"}));
  EXPECT_FALSE(session.setup_exit_code_known);
}

}  // namespace
}  // namespace qrx
