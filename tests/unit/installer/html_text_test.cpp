/*
 * Pins down when a text counts as HTML, how it is converted in either direction, and how it is
 * wrapped in a document and encoded. The closing-tag test of LooksLikeHtml explains the later
 * cases: a text without such a tag is converted by the PlainTextToHtml rules, and one with it goes
 * into the document as it is. Each test makes direct calls with literal texts and shares no state
 * beyond the two constants.
 */
#include "installer/html_text.h"

#include <gtest/gtest.h>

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

// The stray closing tags at the end make these inputs count as HTML. The entity leaves no
// character of its own, and the spaces around it come out as one.
TEST(HtmlToPlainText, ParagraphsEntitiesAndSpaces) {
  EXPECT_EQ(HtmlToPlainText(u"<p>One</p><p>Two &amp; three</p>"), u"One\r\n\r\nTwo three\r\n\r\n");
  EXPECT_EQ(HtmlToPlainText(u"a<BR>b</b>"), u"a\r\nb");
  EXPECT_EQ(HtmlToPlainText(u"x<style>p{}</style>y</i>"), u"xy");
  EXPECT_EQ(HtmlToPlainText(u"x<STYLE>never closed</i>"), u"x");
  EXPECT_EQ(HtmlToPlainText(u"one\r\ntwo</b>"), u"one two");              // HTML: line ends fold
  EXPECT_EQ(HtmlToPlainText(u"R&D is &" + std::u16string(25, u'x') + u";</b>"),
            u"R&D is &" + std::u16string(25, u'x') + u";");              // no ";" close enough
  EXPECT_EQ(HtmlToPlainText(u"R&amp; D</b>"), u"R D");
}

// Here "<br>" adds its CR LF after the one already in the text, and a tag that is never closed
// takes the rest of the text with it.
TEST(HtmlToPlainText, PlainTextKeepsLineEndsAndEntitiesButLosesTags) {
  EXPECT_EQ(HtmlToPlainText(u"a &amp; b\r\n<br>c  d"), u"a &amp; b\r\n\r\nc d");
  EXPECT_EQ(HtmlToPlainText(u"unclosed <tag"), u"unclosed ");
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
