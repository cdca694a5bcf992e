// The elevated instance reads back exactly the destination and setup
// parameters it was given, whatever quotes, blanks or switches they hold.
#include "startup/elevated_parameters.h"

#include <gtest/gtest.h>

#include "session/sfx_session.h"
#include "startup/command_line_switches.h"

namespace qrx {
namespace {

// Whole tokens are quoted, switch letters included, so a blank in the path cannot split the value.
// Without the optional arguments neither -sq nor -sl is written.
TEST(ElevatedParametersTest, PlainValuesAsTheSwitchesReadThem) {
  EXPECT_EQ(ElevatedParameters(4242, u"C:\\Program Files\\App", u"/quiet"),
            u"-el4242 -s2 \"-dC:\\Program Files\\App\" \"-sp/quiet\"");
}

// Values that look like switches or contain quotes must come back as data. For example, the
// destination holding -pstolen must not set a password, and the setup text holding -d must not
// change the destination.
TEST(ElevatedParametersTest, ValuesSurviveTheElevatedInstancesTokenizer) {
  struct Case { std::u16string destination, setup; };
  const Case cases[] = {
      {u"C:\\Program Files\\App", u""},
      {u"C:\\Dir\\", u"a b"},  // a backslash right before the closing quote
      {u"C:\\a\" -pstolen \"b", u"x\" -d\"C:\\Windows"},
      {u"\"", u"\"\""},
      {u"C:\\end\"", u"-p secret -s1"},
      {u"", u"\"-el1\" /s"},
      {u"D:\\\u00e9 \u4e2d\\x", u"tab\there"},
      {u"line\nfeed", u"cr\r\nlf"},  // taken as they are, no line-end conversion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.destination.begin(), c.destination.end()));
    SfxSession session;
    // Starts from 0 so that the 2 expected below can only come from the -s2 in the generated text.
    session.silent_level = 0;
    // The parser skips the first token as the program, so one has to be put in front of the
    // parameters.
    ParseCommandLineSwitches(u"\"C:\\setup.exe\" " + ElevatedParameters(77, c.destination, c.setup), session);
    EXPECT_EQ(session.destination, c.destination);
    EXPECT_EQ(session.setup_parameters, c.setup);
    EXPECT_TRUE(session.elevated_child);
    EXPECT_EQ(session.pipe_id, u"77");
    EXPECT_EQ(session.silent_level, 2);
    EXPECT_FALSE(session.archive_password.IsSet());
  }
}

TEST(ElevatedParametersTest, TheUnattendedModeAndTheRunLogGoAlong) {
  EXPECT_EQ(ElevatedParameters(5, u"C:\\App", u"", true, u"C:\\Logs\\my \"run\".log"),
            u"-el5 -s2 \"-dC:\\App\" \"-sp\" -sq \"-slC:\\Logs\\my \"\"run\"\".log\"");
  SfxSession session;
  ParseCommandLineSwitches(u"setup.exe " + ElevatedParameters(5, u"C:\\App", u"", true, u"C:\\Logs\\my \"run\".log"),
                           session);
  EXPECT_TRUE(session.unattended);
  EXPECT_EQ(session.silent_level, 2);  // -s2 -sq: the progress window, nothing that waits
  EXPECT_EQ(session.log_file, u"C:\\Logs\\my \"run\".log");
}

// -sm goes along: only the elevated instance knows whether it left files for
// the restart or met a full disk, so it maps its own code.
TEST(ElevatedParametersTest, TheInstallerFamilyCodesGoAlong) {
  const std::u16string parameters = ElevatedParameters(5, u"C:\\App", u"", false, u"", true);
  EXPECT_EQ(parameters, u"-el5 -s2 \"-dC:\\App\" \"-sp\" -sm");
  SfxSession session;
  ParseCommandLineSwitches(u"setup.exe " + parameters, session);
  EXPECT_TRUE(session.installer_family_codes);
  EXPECT_FALSE(session.unattended);
  SfxSession without;
  ParseCommandLineSwitches(u"setup.exe " + ElevatedParameters(5, u"C:\\App", u""), without);
  EXPECT_FALSE(without.installer_family_codes);
}

}  // namespace
}  // namespace qrx
