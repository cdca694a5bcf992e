/*
 * Checks that log text is stamped line by line in UTF-8, with the milliseconds padded to three
 * digits.
 */
#include "installer/run_log.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(RunLog, EveryLineOfATextGetsTheStampAndEmptyLinesAreLeftOut) {
  const LogTime time{2024, 5, 7, 9, 3, 4, 25};
  EXPECT_EQ(FormatRunLogLines(time, u"Checksum error in caf\u00e9.txt"),
            "2024-05-07 09:03:04.025  Checksum error in caf\xC3\xA9.txt\r\n");
  // CR and LF both end a line, so the mixed run between the texts leaves no empty line.
  EXPECT_EQ(FormatRunLogLines(time, u"\"C:\\x\"\n\r\nfolder is not accessible\r"),
            "2024-05-07 09:03:04.025  \"C:\\x\"\r\n2024-05-07 09:03:04.025  folder is not accessible\r\n");
  EXPECT_EQ(FormatRunLogLines(time, u""), "");
  EXPECT_EQ(ExitCodeLogText(1003), u"exit code 1003");
}

}  // namespace
}  // namespace qrx
