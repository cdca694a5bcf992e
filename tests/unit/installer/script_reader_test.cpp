#include "installer/script_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace qrx {
namespace {

std::vector<std::u16string> AllLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  // NextScriptLine advances this index and its false return ends the loop, so empty text gives no
  // lines at all.
  std::size_t position = 0;
  std::u16string line;
  while (NextScriptLine(text, position, line)) lines.push_back(line);
  return lines;
}

TEST(NextScriptLine, LineEndsAreCrRunsWithAtMostOneLf) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\r\r\nb\r\n", {u"a", u"b"}},      // CR CR LF ends one line; no empty line at the end
      {u"a\rb", {u"a", u"b"}},              // a lone CR ends a line
      {u"a\n\nb", {u"a", u"", u"b"}},       // LF LF leaves an empty line
      {u"a\n\r\nb", {u"a", u"", u"b"}},     // the skip takes LF CR and stops at the second LF
      {u"a\n\rb", {u"a", u"b"}},            // CRs after the one LF belong to the same line end
      {u"a\r\n\rb\n\r", {u"a", u"b"}},
      {u"", {}},
      {u"\n", {u""}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllLines(c.text), c.lines);
}

TEST(ReadScriptBlock, TrimsTrailingSpacesOnlyAndEndsEachLineWithCrLf) {
  // The trim stops at the first character that is not a space, so "two\t " loses its space and
  // keeps the tab.
  std::u16string text = u"{\r\n  one  \r\ntwo\t \r\n}\r\nafter";
  std::size_t position = 0;
  EXPECT_EQ(ReadScriptBlock(text, position), u"  one\r\ntwo\t\r\n");
  std::u16string line;
  ASSERT_TRUE(NextScriptLine(text, position, line));
  EXPECT_EQ(line, u"after");
}

TEST(ReadScriptBlock, LfCrLineEndsStillOpenTheBlock) {
  // The "{" must be the character right after the command line's end.
  std::u16string text = u"Text\n\r{\n\rone\n\rtwo\n\r}\n\rTitle=x";
  std::size_t position = 0;
  std::u16string line;
  // This read has to take both LF and CR; a CR left over would stand before the brace and the
  // block would not open.
  ASSERT_TRUE(NextScriptLine(text, position, line));
  EXPECT_EQ(ReadScriptBlock(text, position), u"one\r\ntwo\r\n");
  ASSERT_TRUE(NextScriptLine(text, position, line));
  EXPECT_EQ(line, u"Title=x");
}

TEST(ReadScriptBlock, LeadingBraceLinesVanishAndLaterOnesAreText) {
  // The line "{ more" is dropped with its text because no content came before it; after x a brace
  // line is content.
  std::u16string text = u"{\n{ more\nx\n{\n}";
  std::size_t position = 0;
  EXPECT_EQ(ReadScriptBlock(text, position), u"x\r\n{\r\n");
  EXPECT_EQ(position, text.size());
}

TEST(ReadScriptBlock, EmptyLinesInsideAreKeptAndTheEndOfTextCloses) {
  std::u16string text = u"{\r\na\r\n\r\nb";
  std::size_t position = 0;
  EXPECT_EQ(ReadScriptBlock(text, position), u"a\r\n\r\nb\r\n");
}

TEST(ReadScriptBlock, WithoutOpeningBraceNothingIsReadAndPositionStays) {
  std::u16string text = u"x{\r\n}";
  std::size_t position = 0;
  EXPECT_EQ(ReadScriptBlock(text, position), u"");
  EXPECT_EQ(position, 0u);
  // The position may equal the text size, where no character is left to read.
  position = text.size();
  EXPECT_EQ(ReadScriptBlock(text, position), u"");
}

TEST(SplitScriptLine, OnlyTheFirstEqualsSplitsAndNothingIsTrimmed) {
  ScriptLine line = SplitScriptLine(u"Title = a=b ");
  EXPECT_EQ(line.command, u"Title ");
  EXPECT_EQ(line.value, u" a=b ");
  EXPECT_TRUE(line.has_equals);
  line = SplitScriptLine(u"SavePath");
  EXPECT_EQ(line.command, u"SavePath");
  EXPECT_FALSE(line.has_equals);
  EXPECT_TRUE(SplitScriptLine(u"Text=").has_equals);
}

TEST(FindScriptCommand, WholeNameIgnoringAsciiCase) {
  EXPECT_EQ(FindScriptCommand(u"path"), ScriptCommand::Path);
  EXPECT_EQ(FindScriptCommand(u"TEXTDONE"), ScriptCommand::TextDone);
  EXPECT_EQ(FindScriptCommand(u"Text"), ScriptCommand::Text);  // not TextDone
  EXPECT_EQ(FindScriptCommand(u"setupcode"), ScriptCommand::SetupCode);
  for (const char16_t* other : {u"", u"Path ", u" Path", u";Path", u"Pat", u"Paths", u"{", u"P\u0130th"}) {
    EXPECT_EQ(FindScriptCommand(other), ScriptCommand::None);
  }
}

// A name written twice in the table, or a row out of step with the enum,
// would leave a command that no script can reach.
TEST(FindScriptCommand, EveryRowIsFoundByItsOwnName) {
  for (std::size_t i = 0; i < std::size(kScriptCommands); ++i) {
    const ScriptCommandRow& row = kScriptCommands[i];
    EXPECT_EQ(static_cast<std::size_t>(row.command), i) << row.name;
    std::u16string lower;
    for (char c : row.name) lower.push_back(static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    EXPECT_EQ(FindScriptCommand(lower), row.command) << row.name;
  }
}

}  // namespace
}  // namespace qrx
