// The system-folder loader accepts bare file names only.
#include "foundation/system_dll.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(SystemDllTest, OnlyBareNamesJoinTheSystemFolder) {
  struct Case { std::u16string name; bool bare; };
  // The last case passes its length of 7 explicitly, because a plain literal would end at the
  // embedded zero and become just "a".
  const Case cases[] = {
      {u"version.dll", true},        {u"My Lib.dll", true},   {u"a.b.dll", true},
      {u"", false},                  {u"..\\evil.dll", false}, {u"sub\\x.dll", false},
      {u"sub/x.dll", false},         {u"C:x.dll", false},     {u"C:\\w\\x.dll", false},
      {u"\\\\server\\x.dll", false}, {u"..", false},          {u"x..dll", false},
      {std::u16string(u"a\0b.dll", 7), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(IsBareDllName(c.name), c.bare);
    // A refused name yields an empty optional, so both functions have to agree on each row.
    EXPECT_EQ(SystemDllPath(u"C:\\Windows\\system32", c.name).has_value(), c.bare);
  }
  EXPECT_EQ(*SystemDllPath(u"C:\\Windows\\system32", u"riched20.dll"), u"C:\\Windows\\system32\\riched20.dll");
  // The drive root already ends in a backslash, so no second one is inserted. An empty folder is
  // refused even with a good name.
  EXPECT_EQ(*SystemDllPath(u"C:\\", u"x.dll"), u"C:\\x.dll");
  EXPECT_FALSE(SystemDllPath(u"", u"x.dll").has_value());
}

}  // namespace
}  // namespace qrx
