// The long-path form of drive, UNC and relative names.
#include "foundation/path_long.h"

#include <gtest/gtest.h>

#include "foundation/path_system.h"

namespace qrx {
namespace {

TEST(LongPathForm, FromGivenCurrentDirectory) {
  const std::u16string current = u"C:\\w";
  // This folder already ends in a separator, so none is added before the name: "D:\" and "f" give
  // "D:\f".
  const std::u16string rootCurrent = u"D:\\";
  struct Case {
    std::u16string path;
    // Null means that no current directory is known. Full drive and UNC paths still convert; a
    // relative name fails.
    const std::u16string* current;
    bool ok;
    std::u16string expected;
  };
  // For a UNC path the two leading separators give way to the UNC prefix. A rooted path takes only
  // the drive from the current directory, so "\f" under C:\w becomes C:\f. A leading ".\" is
  // dropped, but inner ".." steps and forward slashes stay as given.
  const Case cases[] = {
      {u"C:\\a\\b", nullptr, true, u"\\\\?\\C:\\a\\b"},
      {u"C:/a", nullptr, true, u"\\\\?\\C:/a"},
      {u"\\\\srv\\sh\\f", nullptr, true, u"\\\\?\\UNC\\srv\\sh\\f"},
      {u"\\\\s", nullptr, true, u"\\\\?\\UNC\\s"},
      {u"\\\\", &current, false, u""},
      {u"", &current, false, u""},
      {u".\\f", &current, true, u"\\\\?\\C:\\w\\f"},
      {u"./f", &current, true, u"\\\\?\\C:\\w\\f"},
      {u"f\\..\\g", &current, true, u"\\\\?\\C:\\w\\f\\..\\g"},
      {u"\\f", &current, true, u"\\\\?\\C:\\f"},
      {u"/f", &current, true, u"\\\\?\\C:/f"},
      {u"f", &rootCurrent, true, u"\\\\?\\D:\\f"},
      {u"f", nullptr, false, u""},
      {u"C:f", &current, true, u"\\\\?\\C:\\w\\C:f"},  // drive-relative: not normalised
  };
  for (const auto& c : cases) {
    std::u16string out;
    EXPECT_EQ(LongPathFormFrom(c.path, c.current, out), c.ok);
    // The output is compared only after success; its content after a failure is not part of the
    // contract.
    if (c.ok) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST(LongPathForm, RelativeUsesTheProcessCurrentDirectory) {
  std::u16string current, out;
  ASSERT_TRUE(CurrentDirectory(current));
  ASSERT_TRUE(LongPathForm(u"name", out));
  // Expects exactly one added separator, so the run must start in a folder below a drive's root.
  EXPECT_EQ(out, u"\\\\?\\" + current + u"\\name");
}

// The system counts a path's length in 16-bit bytes: its long-path form may
// have 32,767 units, one more would wrap around to a short prefix.
TEST(FitsSystemPathLimit, CountsTheLongPathFormTheSystemIsGiven) {
  const std::u16string current = u"C:\\dest";  // long form «\\?\C:\dest\»: 12 units
  // Fills the limit exactly: 12 units of prefix, folder and separator plus 32,755 here make
  // 32,767.
  const std::u16string relative(32767 - 12, u'a');
  const std::u16string full = u"C:\\" + std::u16string(32767 - 7, u'b');      // «\\?\C:\» + 32,760
  const std::u16string unc = u"\\\\s\\h\\" + std::u16string(32767 - 12, u'c');  // «\\?\UNC\s\h\» + ...
  // Already in long-path form, so its own seven-unit prefix is counted and nothing is added.
  const std::u16string given = u"\\\\?\\C:\\" + std::u16string(32767 - 7, u'd');
  struct Case {
    std::u16string path;
    bool fits;
  };
  // Each pair sits on both sides of the limit. 32,767 units take 65,534 bytes, which 16 bits can
  // hold; one more takes 65,536, which wraps to 0. The empty path fits, although it has no long
  // form.
  const Case cases[] = {
      {relative, true},          {relative + u"a", false},
      {u".\\" + relative, true},  // «.\» is dropped from the long form
      {full, true},              {full + u"b", false},
      {unc, true},               {unc + u"c", false},
      {given, true},             {given + u"d", false},
      {u"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitsSystemPathLimitFrom(c.path, &current), c.fits) << c.path.size();
  }
  EXPECT_FALSE(FitsSystemPathLimitFrom(u"f", nullptr));  // relative without a current folder
}

TEST(FitsOutputPathLimits, LevelsOfTheFullPathAndTheSystemsLength) {
  const std::u16string current = u"C:\\dest";  // one level
  // Builds levels - 1 folders and then the last part, so nested(3, u"f") is "d\d\f".
  auto nested = [](std::size_t levels, const char16_t* last) {
    std::u16string name;
    for (std::size_t i = 1; i < levels; ++i) name += u"d\\";
    return name + last;
  };
  struct Case { const char* what; std::u16string path; bool fits; };
  // The limit is 1,000 levels of the full path. Below C:\dest, 999 levels make 1,000 and fit,
  // while a path from the drive's root may use all 1,000 itself. The row of 32,767 letters has few
  // levels but fails on length once the folder is added.
  const Case cases[] = {
      {"999 levels below a folder of one", nested(999, u"f"), true},
      {"1,000 levels below it", nested(1000, u"f"), false},
      {"a trailing separator is no level", nested(999, u"f\\"), true},
      {"a full path of 1,000 levels", u"C:\\" + nested(1000, u"f"), true},
      {"and of 1,001", u"C:\\" + nested(1001, u"f"), false},
      {"given in long-path form", u"\\\\?\\C:\\" + nested(1001, u"f"), false},
      {"few levels but too long", std::u16string(32767, u'a'), false},
      {"nothing", u"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FitsOutputPathLimitsFrom(c.path, &current), c.fits) << c.what;
}

TEST(FitsSystemPathLimit, RelativeCountsTheProcessCurrentDirectory) {
  std::u16string current;
  ASSERT_TRUE(CurrentDirectory(current));
  // Leaves room for the four-unit prefix, the current directory and one separator; a folder of 7
  // units takes up 12.
  const std::size_t room = kMaxSystemPathLength - 4 - current.size() - 1;
  EXPECT_TRUE(FitsSystemPathLimit(std::u16string(room, u'x')));
  EXPECT_FALSE(FitsSystemPathLimit(std::u16string(room + 1, u'x')));
}

}  // namespace
}  // namespace qrx
