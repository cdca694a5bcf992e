#include "installer/html_text.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine_test_support.h"

namespace qrx {
namespace {

// Kept apart from the style because a text that brings its own html tag gets this head but not the
// style.
constexpr char16_t kHead[] =
    u"<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
constexpr char16_t kStyle[] = u"<style>body{font-family:\"Arial\";font-size:12;}</style>";

// Offsets count from the "<": two units for "</" plus 17 letters put the ">" at 19, the last place
// accepted.
TEST(LooksLikeHtml, NeedsAClosingTagWithinNineteenUnits) {
  EXPECT_TRUE(LooksLikeHtml(u"Hello <b>world</b>"));
  EXPECT_TRUE(LooksLikeHtml(u"</>x"));                          // ">" right after "</" is at offset 2
  EXPECT_TRUE(LooksLikeHtml(u"</" + std::u16string(17, u'a') + u">"));   // ">" at offset 19
  EXPECT_FALSE(LooksLikeHtml(u"</" + std::u16string(18, u'a') + u">"));  // offset 20
  EXPECT_FALSE(LooksLikeHtml(u"a<br>b<br>"));                   // "<br>" is no closing tag
  EXPECT_FALSE(LooksLikeHtml(u"1 < 2 and 3 </ 4"));
  EXPECT_FALSE(LooksLikeHtml(u"</"));
  EXPECT_FALSE(LooksLikeHtml(u""));
}

// In a run of CR LF pairs the first one is swallowed and each further one gives a break, so three
// pairs give two; a single pair stays. In a run of spaces the first stays and the others become
// &nbsp;.
TEST(PlainTextToHtml, BlankLinesBecomeBreaksAndSpaceRunsKeepTheirWidth) {
  EXPECT_EQ(PlainTextToHtml(u"Line 1\r\n\r\nLine 2"), u"Line 1<br>Line 2");
  EXPECT_EQ(PlainTextToHtml(u"a\r\n\r\n\r\nb"), u"a<br><br>b");
  EXPECT_EQ(PlainTextToHtml(u"a\r\nb"), u"a\r\nb");
  EXPECT_EQ(PlainTextToHtml(u"a  b   c"), u"a &nbsp;b &nbsp;&nbsp;c");
  EXPECT_EQ(PlainTextToHtml(u"a\n\nb\r\r"), u"a\n\nb\r\r");  // only CR LF pairs count
}

// The rendering where no HTML engine shows the text: the structure stays.
TEST(HtmlToPlainText, HtmlKeepsItsStructure) {
  struct Case {
    const char16_t* html;
    const char16_t* plain;
  } cases[] = {
      {u"<h3>Title</h3><p>Text</p>", u"Title\r\n\r\nText"},
      {u"<p>One</p><p>Two &amp; three</p>", u"One\r\n\r\nTwo & three"},
      {u"<ul><li>a</li><li>b</li></ul>after</b>", u"\u2022 a\r\n\u2022 b\r\n\r\nafter"},
      {u"<ol><li>a<li>b</ol><ol><li>c</li></ol>", u"1. a\r\n2. b\r\n\r\n1. c"},
      {u"a<BR>b<br/>c<br />d</b>", u"a\r\nb\r\nc\r\nd"},
      {u"a<br><br><br><br>b</b>", u"a\r\n\r\nb"},                  // at most one empty line in a row
      {u"<p>a</p><br><p>b</p>", u"a\r\n\r\nb"},
      {u"  <p>\r\n  indented\r\n  text  </p>  ", u"indented text"},  // white space folds, lines trimmed
      {u"one\r\ntwo</b>", u"one two"},
      {u"x<style>p{}</style>y</i>", u"xy"},
      {u"x<STYLE>never closed</i>", u"x"},
      {u"<html><head><title>T</title></head><body><p>b</p></body></html>", u"b"},
      {u"<html><head><title>T</title><body><p>b</p></body></html>", u"b"},  // the head's end tag is optional
      {u"<p>Terms:</p><pre>\nMIT License\n\n  Copyright  (c)\n</pre>after", u"Terms:\r\n\r\nMIT License\r\n\r\n  Copyright  (c)\r\n\r\nafter"},
      {u"<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>", u"1. a\r\n\r\n\u2022 b\r\n\r\n2. c"},  // a list inside a list
      {u"a<!-- <p>hidden</p> -->b</b>", u"ab"},
      {u"1 < 2 and 3 > 2</b>", u"1 < 2 and 3 > 2"},                 // a "<" that starts no tag
      {u"&lt;&gt;&quot;&apos;&copy;&#65;&#x42;&#x1F600;</b>", u"<>\"'\u00A9AB\U0001F600"},
      {u"a&nbsp;&nbsp;b</b>", u"a\u00A0\u00A0b"},                  // no-break spaces do not fold
      {u"R&D &bogus; &#0; &#xD800; &#99999999;</b>", u"R&D &bogus; &#0; &#xD800; &#99999999;"},
      {u"R&D is &" u"xxxxxxxxxxxxxxxxxxxxxxxxx;</b>", u"R&D is &" u"xxxxxxxxxxxxxxxxxxxxxxxxx;"},  // no ";" close enough
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HtmlToPlainText(c.html), c.plain) << test::U8(c.html);
  }
}

// A script comment holds up to 65535 units; texts made of what makes the
// rendering search ahead ("&" without ";", "<" without ">") stay linear.
TEST(HtmlToPlainText, HostileTextsTakeOnePass) {
  const std::u16string ampersands = u"</b>" + std::u16string(65000, u'&');
  EXPECT_EQ(HtmlToPlainText(ampersands), std::u16string(65000, u'&'));
  const std::u16string tags = u"</b>" + std::u16string(32000, u'<') + u"a";
  EXPECT_EQ(HtmlToPlainText(tags), std::u16string(32000, u'<').substr(0, 31999));
  std::u16string opened;
  for (int i = 0; i < 8000; ++i) opened += u"<li><b>&amp";
  EXPECT_FALSE(HtmlToPlainText(u"</p>" + opened).empty());
}

TEST(HtmlToPlainText, PlainTextKeepsLineEndsAndEntitiesButLosesTags) {
  EXPECT_EQ(HtmlToPlainText(u"a &amp; b\r\n<br>c  d"), u"a &amp; b\r\n\r\nc d");
  EXPECT_EQ(HtmlToPlainText(u"a\r\n\r\n\r\nb\r\n"), u"a\r\n\r\n\r\nb");  // the author's empty lines stay
  EXPECT_EQ(HtmlToPlainText(u"unclosed <tag"), u"unclosed");
  // Without end tags, only <style> hides what follows it.
  EXPECT_EQ(HtmlToPlainText(u"Put <title> or <script> here.\r\nNext"), u"Put or here.\r\nNext");
}

// A folded space goes with the words before it, bold or not.
TEST(HtmlToTextLines, HeadingsAndBoldTagsMakeBoldRuns) {
  const std::vector<TextLine> lines =
      HtmlToTextLines(u"<h3>Quorix <i>Demo</i></h3><p>Press <b>Install</b> or <strong>not</strong>.</p>");
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(lines[0].size(), 1u);
  EXPECT_EQ(lines[0][0].text, u"Quorix Demo");
  EXPECT_TRUE(lines[0][0].bold);
  EXPECT_TRUE(lines[1].empty());
  std::vector<std::pair<std::u16string, bool>> runs;
  for (const TextRun& run : lines[2]) runs.emplace_back(run.text, run.bold);
  EXPECT_EQ(runs, (std::vector<std::pair<std::u16string, bool>>{
                      {u"Press ", false}, {u"Install ", true}, {u"or ", false}, {u"not", true}, {u".", false}}));
}

// The built-in introduction: three list items with empty lines between them,
// none starting with a space.
TEST(HtmlToPlainText, BuiltInIntroductionHasAnEvenMargin) {
  const std::u16string intro =
      u" <ul><li>Press <b>Extract</b> button to start extraction.</li><br><br> <li>Use <b>Browse</b> button to "
      u"select the destination folder from the folders tree. It can also be entered manually.</li><br><br> <li>If "
      u"the destination folder does not exist, it will be created automatically before extraction.</li></ul>";
  EXPECT_EQ(HtmlToPlainText(intro),
            u"\u2022 Press Extract button to start extraction.\r\n\r\n"
            u"\u2022 Use Browse button to select the destination folder from the folders tree. It can also be entered "
            u"manually.\r\n\r\n"
            u"\u2022 If the destination folder does not exist, it will be created automatically before extraction.");
}

TEST(BuildHtmlDocument, PlainTextGetsHeadStyleAndConversion) {
  EXPECT_EQ(BuildHtmlDocument(u"Line 1\r\n\r\nLine  2"),
            std::u16string(kHead) + kStyle + u"Line 1<br>Line &nbsp;2</html>");
}

TEST(BuildHtmlDocument, HtmlTextIsNotConverted) {
  EXPECT_EQ(BuildHtmlDocument(u"Hello <b>world</b>  x"), std::u16string(kHead) + kStyle + u"Hello <b>world</b>  x</html>");
}

// The tag is recognised in capitals, the spaces before it are dropped, and no second "</html>" is
// added at the end.
TEST(BuildHtmlDocument, OwnDocumentAfterLeadingSpacesTakesNoStyle) {
  EXPECT_EQ(BuildHtmlDocument(u"  <HTML><body>x</body></html>"),
            std::u16string(kHead) + u"<body>x</body></html>");
}

TEST(BuildHtmlDocument, JoinedTextsAreNotHtmlBecauseOfTheirBreak) {
  // Two Text commands joined by "<br>": no closing tag, so the whole document is converted.
  std::u16string document = BuildHtmlDocument(u"a  b<br>c");
  EXPECT_EQ(document, std::u16string(kHead) + kStyle + u"a &nbsp;b<br>c</html>");
}

TEST(HtmlDocumentBytes, Utf8WithByteOrderMark) {
  std::string bytes = HtmlDocumentBytes(u"\u20ac</b>");
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("\xE2\x82\xAC</b></html>"), std::string::npos);
}

}  // namespace
}  // namespace qrx
