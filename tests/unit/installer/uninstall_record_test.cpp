/*
 * Checks the text form of an uninstall record: what the writer produces reads back equal, and the
 * reader turns down a text if its checksum, its header or one of its items is wrong. Cases built
 * by hand run through Body, which supplies three valid header lines, and then Sealed, which
 * appends a matching end line. A refusal there is therefore due to the item under test and not to
 * the checksum. The last two tests leave the text aside and check the path comparison behind the
 * shortcut rule and the merging of an upgrade into an existing record.
 */
#include "installer/uninstall_record.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/crc32.h"

namespace qrx {
namespace {

// A shortcut item is accepted only below one of these folders. The sample's shortcut lies in the
// second, while several refused ones sit close to the first.
const std::vector<std::u16string> kShortcutFolders = {u"C:\\Users\\u\\Desktop",
                                                      u"C:\\Users\\u\\Start Menu\\Programs"};

UninstallRecord SampleRecord() {
  UninstallRecord record;
  record.app_id = u"Quorix.Demo";
  record.scope = InstallScope::User;
  record.destination_created = true;
  // The second path holds blanks and a non-ASCII letter. Blanks also separate the fields of an
  // item line, so the path has to come last and run to the line's end.
  record.files = {{u"app.exe", 1234, 132000000000000000ull}, {u"docs\\Lies mich \u00e4.txt", 0, 1}};
  record.folders = {u"docs"};
  record.shortcuts = {{u"C:\\Users\\u\\Start Menu\\Programs\\Demo\\App.lnk", 900, 7}};
  return record;
}

// The record with its end line made anew, as a writer would have made it.
std::string Sealed(std::string body) {
  // The checksum starts from all ones and is inverted at the end, and it covers each byte of the
  // body, the last line feed included.
  const std::uint32_t crc = Crc32Update(0xFFFFFFFFu, body.data(), body.size()) ^ 0xFFFFFFFFu;
  char end[16];
  std::snprintf(end, sizeof end, "end %08x\n", crc);
  return body + end;
}

// A scope and an app line are already present, so a further one among the items is a duplicate.
// Empty items still give a valid record.
std::string Body(const std::string& items) { return "QRXSFX-UNINSTALL 1\napp A\nscope machine\n" + items; }

TEST(UninstallRecord, WrittenRecordReadsBackWhole) {
  const UninstallRecord record = SampleRecord();
  const RecordReading reading = ReadUninstallRecord(WriteUninstallRecord(record), kShortcutFolders);
  ASSERT_TRUE(reading.ok) << reading.failed_line;
  EXPECT_EQ(reading.record.app_id, record.app_id);
  EXPECT_EQ(reading.record.scope, InstallScope::User);
  EXPECT_TRUE(reading.record.destination_created);
  ASSERT_EQ(reading.record.files.size(), 2u);
  EXPECT_EQ(reading.record.files[1].path, record.files[1].path);
  EXPECT_EQ(reading.record.files[0].size, 1234);
  EXPECT_EQ(reading.record.files[0].modified, 132000000000000000ull);
  EXPECT_EQ(reading.record.folders, record.folders);
  ASSERT_EQ(reading.record.shortcuts.size(), 1u);
  EXPECT_EQ(reading.record.shortcuts[0].path, record.shortcuts[0].path);
}

TEST(UninstallRecord, AnyChangedByteIsRefused) {
  const std::string good = WriteUninstallRecord(SampleRecord());
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    // Flipping the lowest bit always alters the meaning. Flipping 0x20 could merely change the
    // case of a hex letter in the end line, which the reader accepts.
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    EXPECT_FALSE(ReadUninstallRecord(bad, kShortcutFolders).ok) << "byte " << i;
  }
  // The end line needs its line feed, and nothing may follow it, not even a well-formed item.
  EXPECT_FALSE(ReadUninstallRecord(good.substr(0, good.size() - 1), kShortcutFolders).ok);
  EXPECT_FALSE(ReadUninstallRecord(good + "file 1 1 x\n", kShortcutFolders).ok);
  EXPECT_FALSE(ReadUninstallRecord("", kShortcutFolders).ok);
}

// Sizes up to the largest signed 64-bit value and times up to the largest
// unsigned one are read back exactly; one more is refused. The end line's
// digits may be written in either case.
TEST(UninstallRecord, NumbersAtTheirLimits) {
  struct Case {
    const char* item;
    bool ok;
  };
  // A lone 0 is a number, but a leading zero or a plus sign is refused.
  const Case cases[] = {
      {"file 9223372036854775807 18446744073709551615 x\n", true},
      {"file 9223372036854775808 1 x\n", false},
      {"file 1 18446744073709551616 x\n", false},
      {"file 0 0 x\n", true},
      {"file 1 00 x\n", false},
      {"file +1 1 x\n", false},
  };
  for (const Case& c : cases) {
    const RecordReading reading = ReadUninstallRecord(Sealed(Body(c.item)), kShortcutFolders);
    EXPECT_EQ(reading.ok, c.ok) << c.item;
  }
  const RecordReading largest =
      ReadUninstallRecord(Sealed(Body("file 9223372036854775807 18446744073709551615 x\n")), kShortcutFolders);
  ASSERT_TRUE(largest.ok);
  EXPECT_EQ(largest.record.files[0].size, INT64_MAX);
  EXPECT_EQ(largest.record.files[0].modified, UINT64_MAX);

  std::string upper = Sealed(Body(""));
  // The text closes with eight digits and a line feed, so the digits run from size - 9 to size - 2
  // and the loop stops before the line feed.
  for (std::size_t i = upper.size() - 9; i + 1 < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  EXPECT_TRUE(ReadUninstallRecord(upper, kShortcutFolders).ok);
  std::string notHex = Sealed(Body(""));
  notHex[notHex.size() - 2] = 'g';
  EXPECT_FALSE(ReadUninstallRecord(notHex, kShortcutFolders).ok);
}

// Records that are well formed and correctly sealed, but hostile or broken:
// each must be refused as a whole.
TEST(UninstallRecord, HostileItemsRefuseTheWholeRecord) {
  // Besides plain escapes through .. or absolute paths, these cover names Windows would treat as
  // something else: it drops trailing dots and blanks, reads a colon as a drive or stream, and
  // reserves con and nul even with an extension. DesktopX shows that a folder must match up to a
  // separator, not just as a prefix of the text.
  const char* const cases[] = {
      "file 1 1 ..\\outside.txt\n",
      "file 1 1 a\\..\\..\\outside.txt\n",
      "file 1 1 C:\\Windows\\system32\\kernel32.dll\n",
      "file 1 1 \\Windows\\win.ini\n",
      "file 1 1 \\\\server\\share\\x\n",
      "file 1 1 a\\\\b\n",
      "file 1 1 .\\x\n",
      "file 1 1 x.\n",
      "file 1 1 ...\n",
      "file 1 1 x \n",
      "file 1 1 a:stream\n",
      "file 1 1 C:x\n",
      "file 1 1 con\n",
      "file 1 1 sub\\nul.txt\n",
      "file 1 1 *.exe\n",
      "file 1 1 a\tb\n",
      "file 1 1 \n",
      "file -1 1 x\n",
      "file 01 1 x\n",
      "file 1 99999999999999999999 x\n",
      "file 1 x\n",
      "folder ..\n",
      "folder C:\\\n",
      "shortcut 1 1 C:\\Windows\\evil.lnk\n",
      "shortcut 1 1 C:\\Users\\u\\Desktop\\..\\..\\x.lnk\n",
      "shortcut 1 1 C:\\Users\\u\\Desktop\\app.exe\n",
      "shortcut 1 1 C:\\Users\\u\\DesktopX\\a.lnk\n",
      "shortcut 1 1 C:\\Users\\u\\Desktop\n",
      "root\nroot\n",
      "app B\n",
      "scope user\n",
      "remove C:\\x\n",
      "file 1 1 \xff\xfe.txt\n",
  };
  // The same wrapping with a harmless item must pass first, or the refusals below would prove
  // nothing.
  ASSERT_TRUE(ReadUninstallRecord(Sealed(Body("file 1 1 ok.txt\n")), kShortcutFolders).ok);
  for (const char* items : cases) {
    EXPECT_FALSE(ReadUninstallRecord(Sealed(Body(items)), kShortcutFolders).ok) << items;
  }
  // Header faults, each with a matching checksum: another format number, no app line, a backslash
  // in the app id, and CR LF line ends.
  EXPECT_FALSE(ReadUninstallRecord(Sealed("QRXSFX-UNINSTALL 2\napp A\nscope user\n"), kShortcutFolders).ok);
  EXPECT_FALSE(ReadUninstallRecord(Sealed("QRXSFX-UNINSTALL 1\nscope user\n"), kShortcutFolders).ok);
  EXPECT_FALSE(ReadUninstallRecord(Sealed("QRXSFX-UNINSTALL 1\napp bad\\key\nscope user\n"), kShortcutFolders).ok);
  EXPECT_FALSE(ReadUninstallRecord(Sealed("QRXSFX-UNINSTALL 1\r\napp A\r\nscope user\r\n"), kShortcutFolders).ok);
}

TEST(UninstallRecord, ShortcutFoldersCompareWithoutCaseAndAtAnyDepth) {
  EXPECT_TRUE(LiesBelowFolder(u"c:\\users\\U\\desktop\\App.lnk", u"C:\\Users\\u\\Desktop"));
  // A closing backslash on the folder makes no difference. The folder itself does not count as
  // below it, and an empty folder has nothing below it.
  EXPECT_TRUE(LiesBelowFolder(u"C:\\Users\\u\\Desktop\\Sub\\App.lnk", u"C:\\Users\\u\\Desktop\\"));
  EXPECT_FALSE(LiesBelowFolder(u"C:\\Users\\u\\Desktop", u"C:\\Users\\u\\Desktop"));
  EXPECT_FALSE(LiesBelowFolder(u"C:\\Users\\u\\Desktop\\..\\x.lnk", u"C:\\Users\\u\\Desktop"));
  EXPECT_FALSE(LiesBelowFolder(u"C:\\a.lnk", u""));
  // Non-ASCII letters are compared exactly: a folder of another case is refused, never wrongly taken.
  EXPECT_FALSE(LiesBelowFolder(u"C:\\\u00c4\\a.lnk", u"C:\\\u00e4"));
}

TEST(UninstallRecord, UpgradeRefreshesKnownItemsAndAddsNewOnes) {
  UninstallRecord record = SampleRecord();
  // Paths match without regard to ASCII case, so this updates the app.exe entry in place instead
  // of adding a second one. DOCS likewise finds docs, which keeps its first spelling.
  record.NoteFile({u"APP.EXE", 2000, 9});
  record.NoteFile({u"new.dll", 10, 9});
  record.NoteFolder(u"DOCS");
  record.NoteFolder(u"plugins");
  ASSERT_EQ(record.files.size(), 3u);
  EXPECT_EQ(record.files[0].size, 2000);
  EXPECT_EQ(record.folders, (std::vector<std::u16string>{u"docs", u"plugins"}));
  // The sum is 2000 + 0 + 10. The shortcut's 900 bytes are not counted; with them the result would
  // be 3.
  EXPECT_EQ(record.EstimatedSizeKiB(), 2u);  // 2010 bytes, rounded up
}

}  // namespace
}  // namespace qrx
