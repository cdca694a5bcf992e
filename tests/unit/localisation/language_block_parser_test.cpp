/*
 * Checks how the text of a language block becomes a list of keyed entries and a reading direction.
 * Section lines set a prefix that is put before the keys of the entries after them, so the order
 * of lines matters. Most tests wrap their lines with Block, because the parser gives no entry for
 * the first line, and compare the result through Entries. The rest cover the limits on keys and
 * texts, the clean-up of a text, and where parsing stops.
 */
#include "localisation/language_block_parser.h"

#include <gtest/gtest.h>

#include "language_test_support.h"

namespace qrx {
namespace {

// A block's text: the marker line, then `lines`.
std::u16string Block(std::u16string_view lines) { return test::WideMarkerText() + u"\r\n" + std::u16string(lines); }

// Flattens the entries into pairs that compare with ==, keeping their order and any duplicates, so
// one check covers the whole result.
std::vector<std::pair<std::string, std::u16string>> Entries(const ParsedLanguage& parsed) {
  std::vector<std::pair<std::string, std::u16string>> out;
  for (const LanguageEntry& e : parsed.entries) out.emplace_back(e.key, e.text);
  return out;
}

using EntryList = std::vector<std::pair<std::string, std::u16string>>;

TEST(LanguageBlockParserTest, SectionsGiveTheirPrefixes) {
  // Entries before any section line get the s: prefix. An unknown section leaves the current
  // prefix alone, which is why EXIT still belongs to FILE, and words after the section's name are
  // ignored. The last entry needs no line end.
  ParsedLanguage parsed = ParseLanguageText(Block(
      u"IDS_ERROR Fehler\r\n"
      u":DIALOG STARTDLG\r\n"
      u"IDOK Installieren\r\n"
      u":DIALOG\t LICENSEDLG  trailing words\n"
      u"CAPTION Lizenz\n"
      u":MENU FILE\n"
      u"OPEN Öffnen\n"
      u":NOSUCHSECTION\n"
      u"EXIT Beenden\n"
      u":STRINGS\n"
      u"IDS_DONE Schließen"));
  EXPECT_EQ(Entries(parsed), (EntryList{{"s:IDS_ERROR", u"Fehler"},
                                        {"$STARTDLG:IDOK", u"Installieren"},
                                        {"$LICENSEDLG:CAPTION", u"Lizenz"},
                                        {"@FILE:OPEN", u"Öffnen"},
                                        {"@FILE:EXIT", u"Beenden"},
                                        {"s:IDS_DONE", u"Schließen"}}));
}

TEST(LanguageBlockParserTest, SectionNameMustEndAtABlankOrTheLineEnd) {
  ParsedLanguage parsed = ParseLanguageText(Block(
      u":DIALOG STARTDLG\n"
      u":DIALOGX LICENSEDLG\n"   // not DIALOG
      u"A 1\n"
      u": STRINGS\n"            // no name directly after the colon
      u"B 2\n"
      u":STRINGS\tcomment\n"
      u"C 3\n"));
  // B keeps the STARTDLG prefix because neither of the two malformed section lines took effect.
  EXPECT_EQ(Entries(parsed), (EntryList{{"$STARTDLG:A", u"1"}, {"$STARTDLG:B", u"2"}, {"s:C", u"3"}}));
}

TEST(LanguageBlockParserTest, FirstLineIsNeverAnEntry) {
  // The entry shares the marker's line and is lost with it. A text of a single line thus gives no
  // entries.
  ParsedLanguage parsed = ParseLanguageText(test::WideMarkerText() + u" IDS_ERROR Fehler\nIDS_DONE Ende");
  EXPECT_EQ(Entries(parsed), (EntryList{{"s:IDS_DONE", u"Ende"}}));
  EXPECT_TRUE(ParseLanguageText(u"IDS_ERROR Fehler").entries.empty());
}

TEST(LanguageBlockParserTest, EntrySeparatorsAndLineEnds) {
  // A lone CR ends a line as LF does, and empty lines are skipped. The separator is a comma or a
  // run of blanks and tabs; once a blank has ended the key, a following comma belongs to the text.
  ParsedLanguage parsed = ParseLanguageText(Block(
      u"IDS_ERROR,Fehler\r"
      u"IDS_DONE\t \t Ende\n\n\r\r"
      u"IDS_BYTES ,Bytes\r\n"
      u"IDS_PAUSE\r\n"            // no separator: no entry
      u"IDS_EMPTY \r\n"           // a separator and no text: an empty text
      u" IDS_LEADING x\n"         // first unit no letter
      u"1DS x\n"
      u"; comment line\n"
      u"Z last"));
  EXPECT_EQ(Entries(parsed), (EntryList{{"s:IDS_ERROR", u"Fehler"},
                                        {"s:IDS_DONE", u"Ende"},
                                        {"s:IDS_BYTES", u",Bytes"},
                                        {"s:IDS_EMPTY", u""},
                                        {"s:Z", u"last"}}));
}

TEST(LanguageBlockParserTest, SeparatorMustLieInTheFirst99Units) {
  std::u16string key98(98, u'K');  // separator at unit 98: an entry
  std::u16string key99(99, u'K');  // separator at unit 99: not an entry
  ParsedLanguage parsed = ParseLanguageText(Block(key98 + u" yes\n" + key99 + u" no\n"));
  ASSERT_EQ(parsed.entries.size(), 1u);
  EXPECT_EQ(parsed.entries[0].text, u"yes");
  // The two prefix bytes count towards the key limit, so the stored key is the prefixed one, cut
  // at its end.
  EXPECT_EQ(parsed.entries[0].key, ("s:" + std::string(98, 'K')).substr(0, kMaxKeyBytes));
}

TEST(LanguageBlockParserTest, KeysAreBytesOfAtMost49) {
  ParsedLanguage parsed = ParseLanguageText(Block(u":DIALOG STÄRTDLG\nIDOK x\n:STRINGS\nIDS_ÄRROR y\n"));
  // Each Ä turns into a single question mark, in a section's name as in an entry's key, while
  // texts keep such letters.
  EXPECT_EQ(Entries(parsed), (EntryList{{"$ST?RTDLG:IDOK", u"x"}, {"s:IDS_?RROR", u"y"}}));
}

TEST(LanguageBlockParserTest, EscapesQuotesAndTrims) {
  // The results fix the order of steps: escapes are resolved first, then outer blanks are trimmed,
  // then at most one quote is taken off each end. So a\t first becomes a real tab and is then
  // trimmed, and an escaped quote at the very end is removed as if it were the closing one. To
  // keep outer blanks, a text must be quoted.
  struct Case {
    std::u16string raw;
    std::u16string text;
  } cases[] = {
      {u"\"  a\\tb  \"", u"  a\tb  "},           // quotes keep the blanks inside
      {u"a\\nb\\rc\\\\d\\\"e", u"a\nb\rc\\d\"e"},  // every escape
      {u"C:\\Temp\\x", u"C:\\Temp\\x"},          // a backslash before anything else stays
      {u"ends in a backslash\\", u"ends in a backslash\\"},
      {u"trailing  \t ", u"trailing"},
      {u"\"only the start", u"only the start"},
      {u"only the end\"", u"only the end"},
      {u"\"", u""},
      {u"\"\"", u""},
      {u"say \\\"hi\\\"", u"say \"hi"},        // the last quote is taken as the closing one
      {u"\"say \\\"hi\\\"\"", u"say \"hi\""},
      {u"a\\t", u"a"},                          // an escaped tab at the end is trimmed too
  };
  for (const Case& c : cases) {
    ParsedLanguage parsed = ParseLanguageText(Block(u"IDS_X " + c.raw + u"\n"));
    ASSERT_EQ(parsed.entries.size(), 1u);
    EXPECT_EQ(parsed.entries[0].text, c.text) << std::string(c.raw.begin(), c.raw.end());
  }
}

TEST(LanguageBlockParserTest, TextIsCutAt65536Units) {
  std::u16string longText(kMaxEntryUnits + 100, u'x');
  // What exceeds the limit is dropped up to the line's end; it must not be read as a line of its
  // own, and IDS_Y still has to be found.
  ParsedLanguage parsed = ParseLanguageText(Block(u"IDS_X \"" + longText + u"\"\nIDS_Y after"));
  ASSERT_EQ(parsed.entries.size(), 2u);
  // The opening quote counts among the 65536 collected units; the closing one was beyond them.
  EXPECT_EQ(parsed.entries[0].text, std::u16string(kMaxEntryUnits - 1, u'x'));
  EXPECT_EQ(parsed.entries[1].text, u"after");
}

TEST(LanguageBlockParserTest, LastDirectionLineDecides) {
  // Only the exact word RTL in capitals, with blanks allowed around it, turns the direction. A
  // later LTR line turns it back.
  EXPECT_TRUE(ParseLanguageText(Block(u":DIRECTION RTL\n")).is_rtl);
  EXPECT_TRUE(ParseLanguageText(Block(u":DIRECTION\t RTL  \n")).is_rtl);
  EXPECT_FALSE(ParseLanguageText(Block(u":DIRECTION RTL\nIDS_X x\n:DIRECTION LTR\n")).is_rtl);
  EXPECT_FALSE(ParseLanguageText(Block(u":DIRECTION rtl\n")).is_rtl);
  EXPECT_FALSE(ParseLanguageText(Block(u":DIRECTION RTLX\n")).is_rtl);
  EXPECT_FALSE(ParseLanguageText(Block(u":DIRECTION\n")).is_rtl);
  // A direction line does not change the prefix.
  ParsedLanguage parsed = ParseLanguageText(Block(u":DIALOG STARTDLG\n:DIRECTION RTL\nIDOK x\n"));
  EXPECT_EQ(Entries(parsed), (EntryList{{"$STARTDLG:IDOK", u"x"}}));
}

TEST(LanguageBlockParserTest, TextEndsAtItsFirstZeroUnit) {
  std::u16string text = Block(u"IDS_X before\nIDS_Y cut");
  // Appended on its own because Block takes a view: one made from a literal would already end at
  // the zero and the rest would never reach the parser. The entry cut by the zero is kept with the
  // text read so far.
  text += u'\0';
  text += u"here\nIDS_Z never";
  EXPECT_EQ(Entries(ParseLanguageText(text)), (EntryList{{"s:IDS_X", u"before"}, {"s:IDS_Y", u"cut"}}));
}

}  // namespace
}  // namespace qrx
