// Entry names made safe (the prefix, then the output name with its component
// guards), invalid characters replaced, selection by mask.
#include "foundation/path_safe.h"

#include <gtest/gtest.h>

#include "foundation/path_select.h"

namespace qrx {
namespace {

TEST(StripUnsafePrefix, DropsEverythingThatLeavesTheDestination) {
  struct Case { std::u16string path, safe; };
  const Case cases[] = {
      {u"dir\\file", u"dir\\file"},
      {u"C:\\x\\y", u"x\\y"},
      {u"C:x", u"x"},
      {u"\\\\server\\share\\x", u"x"},
      {u"//server/share/x", u"x"},
      {u"\\\\server", u"server"},  // fewer than two separators: only the leading ones go
      {u"/x", u"x"},
      {u"..\\..\\x", u"x"},
      {u"x\\..\\..\\y", u"y"},
      {u"a\\b\\..\\c", u"c"},
      {u"a..b", u"a..b"},
      {u"..name", u"..name"},
      {u".\\.\\x", u"x"},
      {u"..\\..\\..\\", u""},
      {u"..\\..", u""},
      {u"a\\..", u""},
      {u"..", u""},         // a bare parent reference would name the parent folder
      {u"C:..", u""},
      {u"C:\\..\\D:\\x", u"x"},
      {u"\\\\?\\C:\\x", u"x"},  // "?" and "C:" read as server and share
      {u"dir\\..name\\f", u"dir\\..name\\f"},
      {u"dir\\...\\f", u"dir\\...\\f"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    std::u16string safe = u"junk";
    std::size_t start = StripUnsafePrefix(c.path, &safe);
    EXPECT_EQ(safe, c.safe) << "case " << &c - cases;
    EXPECT_EQ(start, c.path.size() - c.safe.size());
  }
  EXPECT_EQ(StripUnsafePrefix(u"dir\\file"), 0u);
}

TEST(ReplaceInvalidNameChars, BothModes) {
  struct Case { std::u16string name; bool extended; std::u16string expected; };
  const Case cases[] = {
      {u"C:a:b", false, u"C:a_b"},
      {u"a?b*c<d>|\"", false, u"a_b_c<d>|\""},
      {u"a?b*c<d>|\"", true, u"a_b_c_d___"},
      {u"tab\there\x01", true, u"tab_here_"},
      {u"tab\there", false, u"tab\there"},
      {u":x:", true, u":x_"},
  };
  for (auto c : cases) {
    ReplaceInvalidNameChars(c.name, c.extended);
    EXPECT_EQ(c.name, c.expected);
  }
}

TEST(PrecomposeName, CombiningMarksJoinTheirBase) {
  std::u16string name = u"Cafe\u0301 A\u030A.txt";
  PrecomposeName(name);
  EXPECT_EQ(name, u"Caf\u00E9 \u00C5.txt");
}

TEST(NameSelection, WildcardsAndTheEngineMask) {
  EXPECT_TRUE(MatchesWildcard(u"setup.exe", u"*.EXE"));
  EXPECT_TRUE(MatchesWildcard(u"a", u"?"));
  EXPECT_FALSE(MatchesWildcard(u"", u"?"));
  EXPECT_TRUE(MatchesWildcard(u"abcbd", u"a*b?"));
  EXPECT_FALSE(MatchesWildcard(u"abc", u"a*d"));
  EXPECT_TRUE(MatchesWildcard(u"", u"*"));
  EXPECT_TRUE(IsEntrySelected(u"dir\\sub\\"));  // a folder entry has an empty name part
  EXPECT_TRUE(IsEntrySelected(u"dir\\file.txt"));
}

// Names from a hostile archive end up below the destination as plain files:
// no parent step, root, drive, stream or device survives.
TEST(SafeOutputName, KeepsEveryNameBelowTheDestinationAndOffDevices) {
  const struct { std::u16string in, out; } cases[] = {
      {u"docs/readme.txt", u"docs/readme.txt"},
      {u"a/../../x.txt", u"x.txt"},
      {u"C:\\Windows\\x.dll", u"Windows\\x.dll"},
      {u"\\\\server\\share\\x", u"x"},
      {u"a\\.. \\x", u"x"},
      {u"nul.txt", u"_nul.txt"},
      {u"dir/COM1", u"dir/_COM1"},
      {u"dir\\con .log", u"dir\\_con .log"},
      {u"LPT\u00b9", u"_LPT\u00b9"},
      {u"aux/file", u"_aux/file"},
      {u"console.txt", u"console.txt"},
      {u"COM10", u"COM10"},
      {u"1:stream", u"stream"},
      {u"file.txt:hidden", u"file.txt_hidden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeOutputName(c.in), c.out) << std::string(c.in.begin(), c.in.end());
  }
}

}  // namespace
}  // namespace qrx
