// Splitting, joining, roots, extensions and the path tests.
#include "foundation/path_name.h"

#include <gtest/gtest.h>

namespace qrx {
namespace {

TEST(PathTests, DriveFullAndWildcards) {
  EXPECT_TRUE(HasDriveLetter(u"c:"));
  EXPECT_TRUE(HasDriveLetter(u"Z:x"));
  EXPECT_FALSE(HasDriveLetter(u"1:"));
  EXPECT_FALSE(HasDriveLetter(u"C"));
  // A full path needs a separator after the colon; "C:x" depends on the current folder of that
  // drive.
  EXPECT_TRUE(IsFullPath(u"C:\\x"));
  EXPECT_TRUE(IsFullPath(u"C:/x"));
  EXPECT_TRUE(IsFullPath(u"\\\\srv"));
  EXPECT_FALSE(IsFullPath(u"C:x"));
  EXPECT_FALSE(IsFullPath(u"\\x"));
  EXPECT_FALSE(IsFullPath(u"//srv"));  // only backslashes start a UNC name
  // The question mark of the long-path prefix is no wildcard, but a mask behind the prefix still
  // counts.
  EXPECT_FALSE(HasWildcards(u"\\\\?\\C:\\x"));
  EXPECT_TRUE(HasWildcards(u"\\\\?\\C:\\*.txt"));
  EXPECT_TRUE(HasWildcards(u"a?b"));
  EXPECT_FALSE(HasWildcards(u"plain"));
}

TEST(PathSplit, NameStartAndNamePart) {
  struct Case { std::u16string path; std::size_t start; };
  // The name starts after the last separator: in "C:\dir\file" that is index 6, giving 7. Without
  // a separator it starts after the drive colon, and "dir\" has an empty name at its end.
  const Case cases[] = {{u"C:\\dir\\file", 7}, {u"C:file", 2}, {u"file", 0}, {u"a/b\\c", 4}, {u"dir\\", 4}, {u"", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(NameStart(c.path), c.start);
    EXPECT_EQ(NamePart(c.path), std::u16string_view(c.path).substr(c.start));
    EXPECT_EQ(NamePartOf(c.path.c_str()), c.path.c_str() + c.start);
  }
}

TEST(PathSplit, RemoveNamePartKeepsRoots) {
  struct Case { std::u16string path, expected; };
  // The separator goes along with the name unless it belongs to the root. Cutting "C:\file" down
  // to "C:" would turn the root into a drive-relative path.
  const Case cases[] = {
      {u"C:\\dir\\file", u"C:\\dir"}, {u"C:\\file", u"C:\\"}, {u"dir\\file", u"dir"}, {u"\\file", u"\\"},
      {u"C:file", u"C:"},             {u"file", u""},         {u"a/b", u"a"},         {u"C:/f", u"C:/"},
  };
  // The row is copied because RemoveNamePart edits its argument in place.
  for (auto c : cases) {
    RemoveNamePart(c.path);
    EXPECT_EQ(c.path, c.expected);
  }
  std::u16string path = u"C:\\dir\\old.txt";
  ReplaceNamePart(path, u"new.dat");
  EXPECT_EQ(path, u"C:\\dir\\new.dat");
}

TEST(PathJoin, JoinAndTrailingSeparator) {
  EXPECT_EQ(JoinPath(u"C:\\", u"x"), u"C:\\x");
  EXPECT_EQ(JoinPath(u"C:", u"x"), u"C:x");
  EXPECT_EQ(JoinPath(u"", u"x"), u"x");
  EXPECT_EQ(JoinPath(u"dir", u"x"), u"dir\\x");
  // Joining recognises only a backslash as an existing separator, so one is added even after a
  // forward slash.
  EXPECT_EQ(JoinPath(u"dir/", u"x"), u"dir/\\x");
  std::u16string path = u"dir";
  AddTrailingSeparator(path);
  // The second call must change nothing, and an empty path stays empty rather than becoming a
  // root.
  AddTrailingSeparator(path);
  EXPECT_EQ(path, u"dir\\");
  std::u16string empty;
  AddTrailingSeparator(empty);
  EXPECT_EQ(empty, u"");
  EXPECT_EQ(ToBackslashes(u"a/b\\c/"), u"a\\b\\c\\");
}

TEST(PathJoin, Root) {
  EXPECT_EQ(PathRoot(u"C:\\dir"), u"C:\\");
  // The root gains a backslash that the path itself lacks, and the drive letter keeps its case.
  EXPECT_EQ(PathRoot(u"c:rel"), u"c:\\");
  EXPECT_EQ(PathRoot(u"\\\\srv\\share\\dir\\f"), u"\\\\srv\\share\\");
  EXPECT_EQ(PathRoot(u"\\\\srv\\share"), u"\\\\srv\\share");
  EXPECT_EQ(PathRoot(u"\\\\srv"), u"");
  EXPECT_EQ(PathRoot(u"\\\\srv/share/x"), u"");  // only backslashes count
  EXPECT_EQ(PathRoot(u"dir\\f"), u"");
}

TEST(PathExtension, IndexPartHasAndSet) {
  // Dots in folder names do not count, and in the name itself the last dot wins, index 3 in
  // "a.b.c".
  EXPECT_EQ(ExtensionIndex(u"dir.d\\name"), kNoIndex);
  EXPECT_EQ(ExtensionIndex(u"a.b.c"), 3u);
  EXPECT_EQ(ExtensionPart(u"x\\setup.EXE"), u".EXE");
  EXPECT_EQ(ExtensionPart(u"noext"), u"");
  EXPECT_TRUE(HasExtension(u"x\\setup.EXE", u"exe"));
  EXPECT_FALSE(HasExtension(u"x\\setup.exe", u"ex"));
  // An empty extension matches both a name without a dot and one that ends in a dot.
  EXPECT_TRUE(HasExtension(u"noext", u""));
  EXPECT_TRUE(HasExtension(u"dot.", u""));
  const char16_t* text = u"d.x\\a.b.c";
  EXPECT_EQ(ExtensionOf(text), text + 7);
  EXPECT_EQ(ExtensionOf(u"d.x\\abc"), nullptr);
  std::u16string path = u"d.x\\name.tmp";
  // The extension is passed without its dot, which is supplied whether an old extension is
  // replaced or a new one appended.
  SetExtension(path, u"log");
  EXPECT_EQ(path, u"d.x\\name.log");
  path = u"d.x\\name";
  SetExtension(path, u"log");
  EXPECT_EQ(path, u"d.x\\name.log");
}

}  // namespace
}  // namespace qrx
