#include "installer/run_log.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(RunLog, EveryLineOfATextGetsTheStampAndEmptyLinesAreLeftOut) {
  const LogTime time{2024, 5, 7, 9, 3, 4, 25};
  EXPECT_EQ(FormatRunLogLines(time, u"Checksum error in caf\u00e9.txt"),
            "2024-05-07 09:03:04.025  Checksum error in caf\xC3\xA9.txt\r\n");
  EXPECT_EQ(FormatRunLogLines(time, u"\"C:\\x\"\n\r\nfolder is not accessible\r"),
            "2024-05-07 09:03:04.025  \"C:\\x\"\r\n2024-05-07 09:03:04.025  folder is not accessible\r\n");
  EXPECT_EQ(FormatRunLogLines(time, u""), "");
  EXPECT_EQ(ExitCodeLogText(1003), u"exit code 1003");
  EXPECT_EQ(ExitCodeLogText(3), u"exit code 3: damaged data: a checksum mismatch or a corrupt archive");
  EXPECT_EQ(ExitCodeLogText(3, true), u"exit code 3: the setup program's (SetupCode)");
  EXPECT_EQ(ExitCodeLogText(740), u"exit code 740: administrator rights are needed: run the installer elevated");
}

TEST(RunLog, TheHeadMasksPasswordsAndKeepsEverythingElse) {
  struct Case {
    std::u16string line, masked;
  } cases[] = {
      {u"setup.exe -sq -psecret -d\"C:\\A B\"", u"setup.exe -sq -p*** -d\"C:\\A B\""},
      {u"setup.exe \"-pwith space\" /PX", u"setup.exe -p*** /P***"},
      {u"-psetup.exe -s", u"-psetup.exe -s"},  // the program's own name is no switch
      {u"setup.exe -p", u"setup.exe -p***"},
      {u"setup.exe", u"setup.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskedCommandLine(c.line), c.masked);
  const std::vector<std::u16string> head = RunLogHeader(u"setup.exe -ps", true);
  ASSERT_EQ(head.size(), 3u);
  EXPECT_EQ(head[0].rfind(u"Quorix SFX ", 0), 0u);
  EXPECT_EQ(head[1], u"command line: setup.exe -p***");
  EXPECT_EQ(head[2], u"elevated: yes");
}

TEST(RunLog, AutomaticNameIsTheInstallersWithLogForExe) {
  EXPECT_EQ(AutomaticLogName(u"C:\\Temp\\", u"D:\\dl\\MyApp-Setup.EXE"), u"C:\\Temp\\MyApp-Setup.log");
  EXPECT_EQ(AutomaticLogName(u"C:\\Temp", u"D:\\dl\\setup.bin"), u"C:\\Temp\\setup.bin.log");
}

}  // namespace
}  // namespace qrx
