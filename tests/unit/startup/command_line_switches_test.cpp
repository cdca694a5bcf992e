#include "startup/command_line_switches.h"

#include <gtest/gtest.h>

#include "session/sfx_session.h"
#include "startup/setup_environment.h"

namespace qrx {
namespace {

// Copies the password out through a buffer of kUnits units so that it can be compared as a string.
std::u16string Password(const SfxSession& session) {
  char16_t buffer[ProtectedPassword::kUnits];
  session.archive_password.Get(buffer, ProtectedPassword::kUnits);
  return buffer;
}

// Only levels 1 and 2 count: -s3 and -sx leave 0, while a bare -S means 1 and -s1x still gives 1.
// With "-s2 -s1" the later switch decides.
TEST(ParseCommandLineSwitches, SilentLevels) {
  struct Case {
    std::u16string line;
    std::int32_t level;
  } cases[] = {
      {u"prog.exe -S", 1},        {u"prog.exe /s1", 1},   {u"prog.exe -s1x", 1},
      {u"prog.exe -s2", 2},       {u"prog.exe -s0", 0},   {u"prog.exe -s3", 0},
      {u"prog.exe -sx", 0},       {u"prog.exe s2", 0},    {u"prog.exe -s2 -s1", 1},
      {u"-s2.exe", 0},            // the first token is the program, never a switch
  };
  for (const Case& c : cases) {
    SfxSession session;
    ParseCommandLineSwitches(c.line, session);
    EXPECT_EQ(session.silent_level, c.level) << std::string(c.line.begin(), c.line.end());
    // A switch that ends in level 0, such as -s0, does not count as a choice made on the command
    // line.
    EXPECT_EQ(session.silent_from_command_line, c.level != 0);
  }
}

TEST(ParseCommandLineSwitches, ValuesAreTheRestOfTheToken) {
  SfxSession session;
  // Quotes inside a token group blanks and are dropped from the value, so /D"C:\A B" gives C:\A B.
  // The -elx token sets both the child flag and the pipe id "x"; -x and -e9 match no switch and
  // must change nothing.
  ParseCommandLineSwitches(u"prog.exe -s2 /D\"C:\\A B\" -spfoo -elx -x -e9", session);
  EXPECT_EQ(session.silent_level, 2);
  EXPECT_EQ(session.destination, u"C:\\A B");
  EXPECT_EQ(session.setup_parameters, u"foo");
  EXPECT_TRUE(session.elevated_child);
  EXPECT_EQ(session.pipe_id, u"x");

  SfxSession other;
  // -dest is read as -d with the value "est", which the quoted -d token then replaces. The -d.exe
  // inside the program path is not a switch.
  ParseCommandLineSwitches(u"\"C:\\My Folder\\-d.exe\" -dest \"-dC:\\Program Files\\App\" -sp", other);
  EXPECT_EQ(other.destination, u"C:\\Program Files\\App");  // the last -d wins
  EXPECT_EQ(other.setup_parameters, u"");
  EXPECT_FALSE(other.elevated_child);
}

TEST(ParseCommandLineSwitches, UnattendedModeAndRunLog) {
  struct Case {
    std::u16string line;
    bool unattended;
    std::int32_t level;
    std::u16string log;
  } cases[] = {
      {u"prog.exe -sq", true, 1, u""},
      {u"prog.exe /SQ", true, 1, u""},
      {u"prog.exe -s2 -sq", true, 2, u""},     // silent with progress: the progress window, nothing waits
      {u"prog.exe -sq -s2", true, 2, u""},
      {u"prog.exe -s2 -s1 -sq", true, 1, u""},
      {u"prog.exe -sq -s0", true, 1, u""},     // no level that would wait for the user
      {u"prog.exe /LOG=C:\\run.log", false, 0, u"C:\\run.log"},
      {u"prog.exe -sq \"/log=C:\\My Logs\\a.log\"", true, 1, u"C:\\My Logs\\a.log"},
      {u"prog.exe /LOGX", false, 0, u""},
      {u"prog.exe -sqx", false, 0, u""},       // the token exactly, as for -s1
      {u"prog.exe -sl\"C:\\My Logs\\setup.log\"", false, 0, u"C:\\My Logs\\setup.log"},
      {u"prog.exe -s2 -slrun.log -sl", false, 2, u""},  // the last -sl wins; an empty one means no log
      {u"-sq.exe", false, 0, u""},
  };
  for (const Case& c : cases) {
    SfxSession session;
    ParseCommandLineSwitches(c.line, session);
    EXPECT_EQ(session.unattended, c.unattended) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(session.silent_level, c.level) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(session.log_file, c.log);
    // The DLL check's early reading agrees.
    const UnattendedSwitches early = ReadUnattendedSwitches(c.line);
    EXPECT_EQ(early.unattended, c.unattended);
    EXPECT_EQ(early.log_file, c.log);
  }
}

TEST(ParseCommandLineSwitches, FormsOtherInstallersUseAndTheNewSwitches) {
  struct Case {
    std::u16string line;
    std::u16string destination;
    bool familyCodes, usage;
  } cases[] = {
      {u"prog.exe /D=C:\\App", u"C:\\App", false, false},
      {u"prog.exe \"-d=C:\\Program Files\\App\"", u"C:\\Program Files\\App", false, false},
      {u"prog.exe -d==x", u"=x", false, false},  // only the one "=" the form adds
      {u"prog.exe -d=", u"", false, false},
      // As other installers take it (and deployment tools pass it): the last
      // switch, unquoted, its value running to the end of the line, blanks included.
      {u"prog.exe -sq /D=C:\\Program Files\\My  App  ", u"C:\\Program Files\\My  App", false, false},
      {u"prog.exe /D=C:\\Program Files\\App -sm", u"C:\\Program", true, false},  // a switch follows: one token
      {u"prog.exe /D=\"C:\\A\" B", u"C:\\A", false, false},  // quoted: the token alone
      {u"prog.exe -dC:\\A B", u"C:\\A", false, false},          // -d without "=" keeps the Parts' rule
      {u"prog.exe -sm /?", u"", true, true},
      {u"prog.exe /SM -h", u"", true, true},
      {u"prog.exe -smx -hx /??", u"", false, false},  // the tokens exactly
      {u"/?.exe", u"", false, false},
  };
  for (const Case& c : cases) {
    SfxSession session;
    ParseCommandLineSwitches(c.line, session);
    const std::string line(c.line.begin(), c.line.end());
    EXPECT_EQ(session.destination, c.destination) << line;
    EXPECT_EQ(session.installer_family_codes, c.familyCodes) << line;
    EXPECT_EQ(session.show_usage, c.usage) << line;
  }
}

TEST(ParseCommandLineSwitches, EmptyPasswordClearsAnEarlierOne) {
  SfxSession session;
  ParseCommandLineSwitches(u"prog.exe -psecret", session);
  EXPECT_TRUE(session.archive_password.IsSet());
  EXPECT_EQ(Password(session), u"secret");
  // The same session is parsed twice. The bare -P comes last and clears both "first" and the
  // "secret" left by the earlier call.
  ParseCommandLineSwitches(u"prog.exe -pfirst -P", session);
  EXPECT_FALSE(session.archive_password.IsSet());
}

// A line with a program but no parameters gives an empty string; a line without any program gives
// nullopt. Callers can tell the two apart.
TEST(SetupParametersText, RestAfterTheProgramAndItsBlanks) {
  EXPECT_EQ(SetupParametersText(u"prog.exe"), u"");
  EXPECT_EQ(SetupParametersText(u"\"C:\\My Folder\\prog.exe\"   -s  x"), u"-s  x");
  EXPECT_EQ(SetupParametersText(u"  prog.exe\t\"a  b\" "), u"\"a  b\" ");
  EXPECT_EQ(SetupParametersText(u""), std::nullopt);
  EXPECT_EQ(SetupParametersText(u"  \t "), std::nullopt);
}

// The archive password is for the module only: the setup program's copy of the
// command line has every -p token removed, and nothing else changes.
TEST(SetupCommandLineText, DropsPasswordSwitchesOnly) {
  // A dropped token takes the blanks around it along, so one blank remains between its neighbours,
  // while double blanks elsewhere stay. -sp is a different switch and is kept, and a program named
  // -p.exe is never treated as one.
  const struct { std::u16string in, out; } cases[] = {
      {u"prog.exe -s2 -psecret -dC:\\x", u"prog.exe -s2 -dC:\\x"},
      {u"prog.exe \"-pa b\"  /P -sp\"q r\"", u"prog.exe -sp\"q r\""},
      {u"-p.exe -s", u"-p.exe -s"},
      {u"prog.exe -s  x", u"prog.exe -s  x"},
      {u"prog.exe -psecret", u"prog.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(SetupCommandLineText(c.in), c.out);
  EXPECT_EQ(SetupParametersText(SetupCommandLineText(u"prog.exe -pS3cret -s2")), u"-s2");
}

}  // namespace
}  // namespace qrx
