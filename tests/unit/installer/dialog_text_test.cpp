/*
 * Checks the small helpers behind the extraction dialog: quoting a path, working out the progress
 * figure and building the introduction, log, status and error texts. The text builders return new
 * strings from plain values, while QuoteIfSpaced changes its argument in place. Some longer texts
 * are compared only by their beginning or by a piece of them.
 */
#include "installer/dialog_text.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(QuoteIfSpaced, OnlyTextsWithSpacesThatAreNotQuotedYet) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"C:\\App", u"C:\\App"},
      {u"C:\\My App", u"\"C:\\My App\""},
      {u"\"C:\\My App\"", u"\"C:\\My App\""},
      {u"\"C:\\My App", u"\"\"C:\\My App\""},  // begins but does not end with a quote
      {u"", u""},
  };
  // The case is copied because the call rewrites the string it is given.
  for (Case c : cases) {
    QuoteIfSpaced(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(ProgressPercent, EmptyTotalOverrunAndRounding) {
  EXPECT_EQ(ProgressPercent(0, 0), 0);
  EXPECT_EQ(ProgressPercent(5, 0), 100);  // done beyond the total
  EXPECT_EQ(ProgressPercent(7, 5), 100);
  EXPECT_EQ(ProgressPercent(1, 3), 33);
  EXPECT_EQ(ProgressPercent(5, 5), 100);
  // 2^40 of 2^41: both exceed 32 bits, so the reckoning has to be done in 64.
  EXPECT_EQ(ProgressPercent(std::int64_t{1} << 40, std::int64_t{1} << 41), 50);
}

TEST(DialogText, DefaultIntroNamesTheButtonOfTheRun) {
  std::u16string extract = DefaultIntroText(false);
  std::u16string install = DefaultIntroText(true);
  // rfind with position 0 can match only at the start, so it works as a starts-with test.
  EXPECT_EQ(extract.rfind(u" <ul><li>Press <b>Extract</b>", 0), 0u);
  EXPECT_EQ(install.rfind(u" <ul><li>Press <b>Install</b>", 0), 0u);
  EXPECT_EQ(extract.find(u"Install"), std::u16string::npos);
  EXPECT_NE(install.find(u" created automatically before extraction.</li></ul>"), std::u16string::npos);
}

TEST(DialogText, LogAndBoxTexts) {
  EXPECT_EQ(FirstLogLine(false, u"C:\\Program Files\\App"), u"Extracting files to \"C:\\Program Files\\App\" folder");
  EXPECT_EQ(FirstLogLine(true, u"C:\\ignored"), u"Extracting files to temporary folder");
  EXPECT_EQ(BadFolderText(u"Q:\\x"), u"\"Q:\\x\"\nfolder is not accessible");
  EXPECT_EQ(EntryStatusText(u"dir\\file.txt", false), u"Extracting dir\\file.txt");
  EXPECT_EQ(EntryStatusText(u"a.txt", true), u"Skipping a.txt");
  EXPECT_EQ(ArchiveStatusText(u'X', u"C:\\Downloads\\setup.exe"), u"Extracting from setup.exe");
  EXPECT_EQ(ArchiveStatusText(u'T', u"C:\\Downloads\\setup.exe"), u"");  // identifier 523 has no text
}

TEST(DialogText, LongNamesAreShortenedForTheLog) {
  EXPECT_EQ(ShortenedForLog(std::u16string(300, u'a')), std::u16string(300, u'a'));
  const std::u16string name = std::u16string(1000, u'h') + std::u16string(1000, u't');
  // 200 units from the head, 3 dots and 97 from the tail make 300, the length that was left alone
  // above.
  EXPECT_EQ(ShortenedForLog(name), std::u16string(200, u'h') + u"..." + std::u16string(97, u't'));
}

TEST(DialogText, ErrorSummaryByExitCode) {
  EXPECT_EQ(ErrorSummaryText(9, false), u"Some files could not be created.");
  // With true, the hint to repeat follows the same first line.
  EXPECT_EQ(ErrorSummaryText(9, true).rfind(u"Some files could not be created.\nYou can try to repeat", 0), 0u);
  EXPECT_EQ(ErrorSummaryText(3, true).rfind(u"Some installation files are corrupt.", 0), 0u);
  EXPECT_EQ(ErrorSummaryText(11, true).rfind(u"Errors encountered", 0), 0u);
}

}  // namespace
}  // namespace qrx
