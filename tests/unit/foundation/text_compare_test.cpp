// The file-name compare and the two tokenizers.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/text_compare.h"
#include "foundation/text_tokenize.h"

namespace qrx {
namespace {

// Letters are compared in upper case, so "Z" against "a" is Z against A and gives 1. Digits have
// no numeric meaning: "file2" sorts after "FILE10" because 2 is greater than 1.
TEST(CompareNoCase, AsciiRunsCompareByUpperCaseUnit) {
  struct Case { std::u16string a, b; int expected; };
  const Case cases[] = {
      {u"setup.exe", u"SETUP.EXE", 0}, {u"abc", u"abcd", -1}, {u"abcd", u"abc", 1},
      {u"", u"", 0},                 {u"", u"a", -1},        {u"a", u"B", -1},
      {u"b", u"A", 1},               {u"Z", u"a", 1},        {u"file2", u"FILE10", 1},
      {u"x\u00E9", u"X\u00C9", 0},   // beyond ASCII: the system compare ignores case
      {u"a_b", u"A_B", 0},           {u"a_b", u"a_c", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected) << "case " << &c - cases;
  }
  // The view is four units long, but the compare ends at the embedded zero, so the x after it does
  // not count.
  EXPECT_EQ(CompareNoCase(std::u16string_view(u"ab\0x", 4), u"AB"), 0);
}

TEST(CompareNoCaseN, LimitsBothTextsAndCountsTheTerminator) {
  // "Program Files" is exactly 13 characters, so the differing tails are left out.
  EXPECT_EQ(CompareNoCaseN(u"Program Files\\x", u"PROGRAM FILES\\y", 13), 0);
  EXPECT_EQ(CompareNoCaseN(u"abc", u"ABCD", 3), 0);
  EXPECT_EQ(CompareNoCaseN(u"abc", u"ABCD", 4), -1);  // abc's zero takes part
  EXPECT_EQ(CompareNoCaseN(u"abcd", u"ABC", 10), 1);
}

// Collects what either tokenizer returns. Both resume from the shared position, and the cap of 20
// turns one that stops advancing into a failed compare, not an endless loop.
std::vector<std::u16string> Tokens(std::u16string_view line, bool list) {
  std::vector<std::u16string> out;
  std::size_t position = 0;
  std::u16string token;
  while (list ? NextListItem(line, position, token) : NextCommandLineToken(line, position, token)) {
    out.push_back(token);
    if (out.size() > 20) break;
  }
  return out;
}

using Tokens_t = std::vector<std::u16string>;

TEST(NextCommandLineToken, QuotesBlanksAndDoubledQuotes) {
  EXPECT_EQ(Tokens(u"  -s \"C:\\Program Files\\x\"\tword  ", false),
            (Tokens_t{u"-s", u"C:\\Program Files\\x", u"word"}));
  // A doubled quote stands for one literal quote here, while for the list reader the same two
  // characters are an empty item.
  EXPECT_EQ(Tokens(u"\"\"", false), (Tokens_t{u"\""}));
  EXPECT_EQ(Tokens(u"a\"b c\"d \"e\"\"f\"", false), (Tokens_t{u"ab cd", u"e\"f"}));
  EXPECT_EQ(Tokens(u"\"unclosed quote", false), (Tokens_t{u"unclosed quote"}));
  EXPECT_EQ(Tokens(u" \t ", false), Tokens_t{});
  EXPECT_EQ(Tokens(std::u16string_view(u"a\0b", 3), false), (Tokens_t{u"a"}));
}

TEST(NextListItem, CommasQuotesAndEmptyItems) {
  // Blanks after a comma are dropped but those before the next one stay, hence "c d " with its
  // trailing space.
  EXPECT_EQ(Tokens(u"\"a,b\", c d ,,\"\"", true), (Tokens_t{u"a,b", u"c d ", u"", u""}));
  EXPECT_EQ(Tokens(u"\"\",x", true), (Tokens_t{u"", u"x"}));
  EXPECT_EQ(Tokens(u"\"\"x\"\",", true), (Tokens_t{u"\"x\""}));
  EXPECT_EQ(Tokens(u"say \"hi, there\" now", true), (Tokens_t{u"say hi, there now"}));
  EXPECT_EQ(Tokens(u"a,", true), (Tokens_t{u"a"}));
  EXPECT_EQ(Tokens(u"", true), Tokens_t{});
}

TEST(NextListItem, PositionMovesPastTheComma) {
  std::size_t position = 0;
  std::u16string item;
  ASSERT_TRUE(NextListItem(u"ab,cd", position, item));
  EXPECT_EQ(position, 3u);
  // The assignment yields the variable itself, so it is reset and passed by reference in one step.
  // This reader stops on the blank at 2, whereas the list reader steps over its comma to 3.
  ASSERT_TRUE(NextCommandLineToken(u"ab cd", position = 0, item));
  EXPECT_EQ(position, 2u);
}

}  // namespace
}  // namespace qrx
