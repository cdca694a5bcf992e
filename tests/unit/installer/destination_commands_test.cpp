/*
 * Checks the script commands that set the destination folder, prepare a temporary folder and
 * delete files, together with the remembering of a chosen path. A fake host stands for the system:
 * tests fill its registry, existing files, wildcard matches and answers, run a single command or a
 * whole script pass, then compare session fields and the recorded calls, whose order matters. The
 * session carries state from pass to pass, so the settings pass has to come before the dialog pass
 * where a flag or scope steers Path. The temporary folder has a pass of its own.
 */
#include "installer/destination_commands.h"

#include <gtest/gtest.h>

#include "installer/script_interpreter.h"
#include "session/sfx_session.h"
#include "fake_script_host.h"

namespace qrx {
namespace {

using test::FakeScriptHost;

constexpr char16_t kProgramFilesEntry[] = u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir";

TEST(PathCommand, ValueForms) {
  struct Case {
    std::u16string value;
    std::u16string destination;
  } cases[] = {
      {u"App", u"C:\\Program Files\\App"},
      {u" C:\\App", u"C:\\Program Files\\ C:\\App"},  // a space after "=" belongs to the value
      {u"\\App", u"\\App"},
      {u"D:App", u"D:App"},
      {u"d:\\x", u"d:\\x"},
      {u"\"C:\\Quoted Dir\"", u"C:\\Quoted Dir"},
      {u"\"\"", u"C:\\Program Files\\\"\""},  // two characters: not unquoted
      {u".\\sub", u"sub"},
      {u".\\", u""},                          // does nothing at all
      {u"1:x", u"C:\\Program Files\\1:x"},    // not a drive letter
  };
  // A value with neither a drive letter nor a backslash in front is joined to the Program Files
  // folder, so " C:\App" with its leading space counts as relative. A leading ".\" is dropped and
  // the rest taken as it is, and quotes come off only when something stands between them.
  for (const Case& c : cases) {
    FakeScriptHost host;
    host.registry[kProgramFilesEntry] = u"C:\\Program Files";
    SfxSession session;
    ApplyPathCommand(host, session, c.value);
    EXPECT_EQ(session.destination, c.destination) << test::Narrow(c.value);
  }
}

TEST(PathCommand, ProgramFilesWithTrailingBackslashOrMissing) {
  FakeScriptHost host;
  host.registry[kProgramFilesEntry] = u"E:\\Apps\\";
  SfxSession session;
  ApplyPathCommand(host, session, u"X");
  EXPECT_EQ(session.destination, u"E:\\Apps\\X");

  FakeScriptHost bare;
  SfxSession other;
  ApplyPathCommand(bare, other, u"X");
  EXPECT_EQ(other.destination, u"X");
}

TEST(PathCommand, FirstPathWinsAndCommandLineDestinationWinsOverAll) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u"Path=\\first\r\nPath=\\second\r\npath=\\third";
  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(session.destination, u"\\first");
  EXPECT_EQ(host.calls.size(), 2u);  // one destination text and one list entry

  FakeScriptHost quiet;
  SfxSession fromSwitch;
  // A destination set before the pass stands for one given on the command line; Path then leaves
  // both the session and the host alone.
  fromSwitch.destination = u"C:\\Given";
  fromSwitch.script_text = u"Path=\\first";
  RunScriptPass(quiet, fromSwitch, ScriptPass::PassDialog);
  EXPECT_EQ(fromSwitch.destination, u"C:\\Given");
  EXPECT_TRUE(quiet.calls.empty());

  SfxSession ignored;
  ignored.script_text = u"Path = C:\\App";  // the command part is "Path "
  RunScriptPass(quiet, ignored, ScriptPass::PassDialog);
  EXPECT_TRUE(ignored.destination.empty());
}

TEST(SavePath, ValueNameReplacesColonsAndSeparators) {
  // Each colon, backslash and slash becomes one percent sign, so ":\" turns into two.
  EXPECT_EQ(SavedPathValueName(u"C:\\Program Files\\App"), u"C%%Program Files%App");
  EXPECT_EQ(SavedPathValueName(u"\\\\srv/share"), u"%%srv%share");
}

TEST(SavePath, SavedPathIsShownAndBothAreListedWhileDestinationKeepsTheScriptPath) {
  FakeScriptHost host;
  host.registry[u"HKCU\\Software\\Quorix SFX\\D%%Apps"] = u"E:\\Chosen";
  SfxSession session;
  session.script_text = u"Path=D:\\Apps\r\nSavePath";
  // SavePath stands below Path in the script, so an earlier pass has to set the flag before the
  // dialog pass applies Path and looks up the saved value.
  RunScriptPass(host, session, ScriptPass::PassSettings);
  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(session.destination, u"D:\\Apps");
  EXPECT_EQ(host.destination_text, u"E:\\Chosen");
  EXPECT_EQ(host.destination_choices, (std::vector<std::u16string>{u"D:\\Apps", u"E:\\Chosen"}));

  // The new choice is stored under the name made from the script's path, D:\Apps, and not from the
  // shown one, so that the same script finds it again.
  StoreSavedPath(host, session, u"F:\\Other");
  EXPECT_EQ(host.registry[u"HKCU\\Software\\Quorix SFX\\D%%Apps"], u"F:\\Other");
}

TEST(SavePath, WithoutTheFlagNothingIsReadOrStored) {
  FakeScriptHost host;
  host.registry[u"HKCU\\Software\\Quorix SFX\\D%%Apps"] = u"E:\\Chosen";
  SfxSession session;
  ApplyPathCommand(host, session, u"D:\\Apps");
  EXPECT_EQ(host.destination_text, u"D:\\Apps");
  StoreSavedPath(host, session, u"F:\\Other");
  EXPECT_EQ(host.registry[u"HKCU\\Software\\Quorix SFX\\D%%Apps"], u"E:\\Chosen");

  session.save_path = true;
  session.destination.clear();  // no destination: nothing to store under
  StoreSavedPath(host, session, u"F:\\Other");
  EXPECT_EQ(host.registry.size(), 1u);
}

TEST(TempMode, UnescapeQuestion) {
  EXPECT_EQ(UnescapeQuestion(u"Continue?\\nReally?"), u"Continue?\nReally?");
  EXPECT_EQ(UnescapeQuestion(u"a\\n\\nb"), u"a\n\nb");
  EXPECT_EQ(UnescapeQuestion(u"a\\\\nb"), u"a\\nb");
  EXPECT_EQ(UnescapeQuestion(u"end\\"), u"end\\");
  EXPECT_EQ(UnescapeQuestion(u"\\t"), u"\\t");
}

TEST(TempMode, PicksTheFirstFreeFolderAndShowsIt) {
  FakeScriptHost host;
  host.temp_path = u"C:\\Temp";  // no trailing backslash
  host.existing = {u"C:\\Temp\\QrxSFX0", u"C:\\Temp\\QrxSFX1"};
  SfxSession session;
  session.script_text = u"TempMode=@set:user";
  RunScriptPass(host, session, ScriptPass::PassTempFolder);
  // Numbers are tried from 0: 0 and 1 exist, so 2 is taken, and the missing backslash after the
  // temporary path is added.
  EXPECT_EQ(session.temp_folder, u"C:\\Temp\\QrxSFX2");
  EXPECT_EQ(host.destination_text, u"C:\\Temp\\QrxSFX2");
  EXPECT_TRUE(session.temp_folder_user_only);
  EXPECT_EQ(host.calls, std::vector<std::string>{"destination C:\\Temp\\QrxSFX2"});  // nothing asked
}

TEST(TempMode, QuestionAnsweredNoCancelsAndEndsTheDialog) {
  FakeScriptHost host;
  host.answer_yes = false;
  SfxSession session;
  session.script_text = u"TempMode=Continue?\\nReally?,Question,@SET:USER";
  RunScriptPass(host, session, ScriptPass::PassTempFolder);
  // The folder is chosen and shown before the question. A no then clears it again and ends the
  // dialog with 1, while the user-only flag, read from the same command value, stays set.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"destination C:\\Temp\\QrxSFX0",
                                                  "ask Continue?\nReally? | Question", "end 1"}));
  EXPECT_TRUE(session.cancelled);
  EXPECT_TRUE(session.temp_folder.empty());
  EXPECT_TRUE(session.temp_folder_user_only);
}

TEST(TempMode, QuestionAnsweredYesKeepsTheFolder) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u"TempMode=,Caption only";
  RunScriptPass(host, session, ScriptPass::PassTempFolder);
  EXPECT_EQ(host.calls.back(), "ask  | Caption only");
  EXPECT_FALSE(session.cancelled);
  EXPECT_EQ(session.temp_folder, u"C:\\Temp\\QrxSFX0");
}

TEST(TempMode, SilentFromCommandLineAsksNothing) {
  FakeScriptHost host;
  // A no would cancel the run, so a session that is not cancelled shows that the question was not
  // put.
  host.answer_yes = false;
  SfxSession session;
  session.silent_from_command_line = true;
  session.script_text = u"TempMode=Sure?,Q";
  RunScriptPass(host, session, ScriptPass::PassTempFolder);
  EXPECT_FALSE(session.cancelled);
  EXPECT_EQ(host.ended_with, -1);
}

TEST(TempMode, LongQuestionIsCutTo2048Characters) {
  FakeScriptHost host;
  SfxSession session;
  session.script_text = u"TempMode=" + std::u16string(3000, u'q') + u",C";
  RunScriptPass(host, session, ScriptPass::PassTempFolder);
  EXPECT_EQ(host.calls.back(), "ask " + std::string(2048, 'q') + " | C");
}

TEST(Delete, RemovesFilesAndFoldersInTheDestination) {
  FakeScriptHost host;
  host.current_directory = u"C:\\Dest";
  host.matches[u"C:\\Dest\\old*"] = {{u"C:\\Dest\\old.txt", false}, {u"C:\\Dest\\olddir", true}};
  host.existing = {u"C:\\Dest\\old.txt", u"C:\\Dest\\olddir"};
  // The pattern is joined to the current directory. Attributes are handled before each removal,
  // and the folder flag of a match decides between deleting a file and removing a tree.
  ApplyDeleteCommand(host, u"old*");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"list C:\\Dest\\old*", "attributes C:\\Dest\\old.txt",
                                                  "delete C:\\Dest\\old.txt", "attributes C:\\Dest\\olddir",
                                                  "rmtree C:\\Dest\\olddir"}));
}

TEST(Delete, AtADriveRootWildcardsStopAtTheFirstFolder) {
  FakeScriptHost host;
  host.current_directory = u"C:\\";
  host.matches[u"C:\\*.*"] = {{u"C:\\a.txt", false}, {u"C:\\Windows", true}, {u"C:\\b.txt", false}};
  host.existing = {u"C:\\a.txt", u"C:\\Windows", u"C:\\b.txt"};
  ApplyDeleteCommand(host, u"*.*");
  // The folder gets as far as its attributes and is not removed; the command ends there, so b.txt,
  // listed after it, stays as well.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"list C:\\*.*", "attributes C:\\a.txt", "delete C:\\a.txt",
                                                  "attributes C:\\Windows"}));
  EXPECT_TRUE(host.Exists(u"C:\\Windows"));
  EXPECT_TRUE(host.Exists(u"C:\\b.txt"));
}

// The guard needs both a root as current directory and a wildcard in the pattern; a share root
// counts like a drive root.
TEST(Delete, RootGuardCoversShareRootsButNotNamedFolders) {
  FakeScriptHost share;
  share.current_directory = u"\\\\srv\\share";
  share.matches[u"\\\\srv\\share\\*"] = {{u"\\\\srv\\share\\d", true}};
  ApplyDeleteCommand(share, u"*");
  EXPECT_EQ(share.calls.back(), "attributes \\\\srv\\share\\d");

  FakeScriptHost named;
  named.current_directory = u"C:\\";
  named.matches[u"C:\\tool"] = {{u"C:\\tool", true}};
  named.existing = {u"C:\\tool"};
  ApplyDeleteCommand(named, u"tool");  // no wildcard: the named folder goes
  EXPECT_EQ(named.calls.back(), "rmtree C:\\tool");
}

TEST(Delete, UndeletableFileIsRenamedAsideAndScheduledForRestart) {
  FakeScriptHost host;
  host.matches[u"C:\\Dest\\busy.dll"] = {{u"C:\\Dest\\busy.dll", false}};
  host.existing = {u"C:\\Dest\\busy.dll", u"C:\\Dest\\busy.dll.0.tmp"};
  host.undeletable = {u"C:\\Dest\\busy.dll"};
  ApplyDeleteCommand(host, u"busy.dll");
  // busy.dll.0.tmp is taken, so the next number is used. The restart deletion names the renamed
  // file, because the move has freed the original name.
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "list C:\\Dest\\busy.dll", "attributes C:\\Dest\\busy.dll", "delete C:\\Dest\\busy.dll",
                            "move C:\\Dest\\busy.dll -> C:\\Dest\\busy.dll.1.tmp",
                            "at-restart C:\\Dest\\busy.dll.1.tmp"}));
}

TEST(Delete, RestartNameFallsBackToTheLastNumber) {
  FakeScriptHost host;
  for (int n = 0; n <= 999; ++n) {
    std::string name = "f." + std::to_string(n) + ".tmp";
    host.existing.insert(std::u16string(name.begin(), name.end()));
  }
  // All thousand names from 0 to 999 exist, so the search ends and returns the last one although
  // it is taken.
  EXPECT_EQ(RestartDeleteName(host, u"f"), u"f.999.tmp");
}

}  // namespace
}  // namespace qrx

namespace qrx {
namespace {

// The registration commands are read in the first pass, so the scope is
// known when Path places a relative destination.
TEST(RegistrationCommands, ReadFirstAndPlacePathByScope) {
  test::FakeScriptHost host;
  host.registry[kProgramFilesEntry] = u"C:\\Program Files";
  host.environment[u"LOCALAPPDATA"] = u"C:\\Users\\u\\AppData\\Local";
  SfxSession session;
  session.script_text = u"AppId=Quorix.Demo\nAppVersion=2.0 beta\nPublisher=Quorix\nScope=user\nTitle=Demo\nPath=Demo\n";
  RunScriptPass(host, session, ScriptPass::PassSettings);
  EXPECT_EQ(session.app_id, u"Quorix.Demo");
  EXPECT_EQ(session.app_version, u"2.0 beta");
  EXPECT_EQ(session.app_publisher, u"Quorix");
  EXPECT_EQ(session.script_scope, InstallScope::User);
  // The decided scope is a field apart from script_scope; the test sets it by hand before Path
  // places the folder.
  session.scope = InstallScope::User;
  RunScriptPass(host, session, ScriptPass::PassDialog);
  EXPECT_EQ(session.app_title, u"Demo");
  EXPECT_EQ(session.destination, u"C:\\Users\\u\\AppData\\Local\\Programs\\Demo");

  // The same host still holds LOCALAPPDATA, so it is the scope that moves the result to Program
  // Files.
  SfxSession machine;
  machine.script_text = u"AppId=a\\..\\Run\nScope=everyone\nPath=Demo\n";
  RunScriptPass(host, machine, ScriptPass::PassSettings);
  EXPECT_TRUE(machine.app_id.empty());  // not a key name: registration stays off
  EXPECT_EQ(machine.script_scope, InstallScope::Unset);
  machine.scope = InstallScope::Machine;
  RunScriptPass(host, machine, ScriptPass::PassDialog);
  EXPECT_EQ(machine.destination, u"C:\\Program Files\\Demo");
}

}  // namespace
}  // namespace qrx
