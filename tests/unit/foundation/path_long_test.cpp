// The long-path form of drive, UNC and relative names.
#include "foundation/path_long.h"

#include <gtest/gtest.h>

#include "foundation/path_system.h"

namespace qrx {
namespace {

TEST(LongPathForm, FromGivenCurrentDirectory) {
  const std::u16string current = u"C:\\w";
  const std::u16string rootCurrent = u"D:\\";
  struct Case {
    std::u16string path;
    const std::u16string* current;
    bool ok;
    std::u16string expected;
  };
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
    if (c.ok) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST(LongPathForm, RelativeUsesTheProcessCurrentDirectory) {
  std::u16string current, out;
  ASSERT_TRUE(CurrentDirectory(current));
  ASSERT_TRUE(LongPathForm(u"name", out));
  EXPECT_EQ(out, u"\\\\?\\" + current + u"\\name");
}

}  // namespace
}  // namespace qrx
