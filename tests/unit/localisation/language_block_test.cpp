#include "localisation/language_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/text_format.h"
#include "localisation/message_text.h"
#include "language_test_support.h"

namespace qrx {
namespace {

using test::Bytes;
using test::FileWith;
using test::ReaderOver;
using test::Utf16Bytes;

// A module file with the block `lines` in UTF-16 form behind 5000 bytes of image.
std::vector<std::uint8_t> ModuleWithBlock(std::u16string_view lines) {
  // The zero unit ends the text; without it the bytes that follow the block would be read as
  // further lines. Each unit takes two bytes, hence 2 * block.size() in the file's size.
  std::u16string block = test::WideMarkerText() + u"\r\n" + std::u16string(lines);
  block.push_back(u'\0');
  return FileWith(5000 + 2 * block.size() + 3000, 5000, Utf16Bytes(block));
}

// The capacity includes the terminating zero: 4 leaves room for "Feh", 1 for an empty string, and
// 0 writes nothing. The result tells only whether the key exists, so it is true for a cut text and
// for an empty one.
TEST(LanguageBlockTest, LookUpByKeyCutsToCapacity) {
  LanguageBlock block;
  block.Adopt(ParseLanguageText(test::WideMarkerText() + u"\nIDS_ERROR Fehler\nIDS_DONE \"\""));
  char16_t text[16];
  ASSERT_TRUE(block.LookUpByKey("s:IDS_ERROR", text, 16));
  EXPECT_EQ(std::u16string(text), u"Fehler");
  ASSERT_TRUE(block.LookUpByKey("s:IDS_ERROR", text, 4));
  EXPECT_EQ(std::u16string(text), u"Feh");
  ASSERT_TRUE(block.LookUpByKey("s:IDS_ERROR", text, 1));
  EXPECT_EQ(std::u16string(text), u"");
  text[0] = u'!';
  EXPECT_TRUE(block.LookUpByKey("s:IDS_ERROR", text, 0));
  EXPECT_EQ(text[0], u'!');  // nothing written
  ASSERT_TRUE(block.LookUpByKey("s:IDS_DONE", text, 16));
  EXPECT_EQ(std::u16string(text), u"");
  // Keys must match as a whole, prefix included: one letter less, one more or another section
  // finds nothing.
  EXPECT_FALSE(block.LookUpByKey("s:IDS_ERRO", text, 16));
  EXPECT_FALSE(block.LookUpByKey("s:IDS_ERRORS", text, 16));
  EXPECT_FALSE(block.LookUpByKey("$STARTDLG:IDS_ERROR", text, 16));
}

TEST(LanguageBlockTest, LaterEntryWithTheSameKeyWins) {
  LanguageBlock block;
  block.Adopt(ParseLanguageText(test::WideMarkerText() + u"\nB one\nA x\nB two\nC y\nB three\n"));
  std::u16string text;
  ASSERT_TRUE(block.LookUpByKey("s:B", text));
  EXPECT_EQ(text, u"three");
  ASSERT_TRUE(block.LookUpByKey("s:A", text));
  EXPECT_EQ(text, u"x");
}

// Enough entries for several merge rounds, with keys repeated out of order:
// each key still finds its last entry, and a key between entries finds none.
TEST(LanguageBlockTest, ManyRepeatedKeysEachFindTheirLastEntry) {
  std::u16string lines = test::WideMarkerText() + u"\n";
  std::map<std::string, std::u16string> last;
  for (unsigned i = 0; i < 300; ++i) {
    const unsigned key = (i * 37u + 11u) % 53u;
    const std::string name = "K" + std::to_string(key * 2);
    const std::u16string value = u"v" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                 std::u16string(i / 26 + 1, u'x');
    lines += std::u16string(name.begin(), name.end()) + u" " + value + u"\n";
    last[name] = value;
  }
  LanguageBlock block;
  block.Adopt(ParseLanguageText(lines));
  for (const auto& [name, value] : last) {
    std::u16string text;
    ASSERT_TRUE(block.LookUpByKey("s:" + name, text)) << name;
    EXPECT_EQ(text, value) << name;
  }
  std::u16string text;
  EXPECT_FALSE(block.LookUpByKey("s:K1", text));
  EXPECT_FALSE(block.LookUpByKey("s:K", text));
}

// The Part's example: «IDS_ERROR,Fehler» makes message 150 read «Fehler».
TEST(LanguageBlockTest, MessageOverrideGoesThroughTheIdentifierTable) {
  test::LanguageBlockReset reset;
  auto module = ModuleWithBlock(u"IDS_ERROR,Fehler\r\nIDS_NOSUCHNAME Unbekannt\r\n:DIALOG STARTDLG\r\nIDOK Los\r\n");
  LoadLanguageBlockFrom(ReaderOver(module));
  char16_t text[64];
  // The identifier table turns 150 into the key "s:IDS_ERROR", and the block supplies that key's
  // text. IDS_NOSUCHNAME in the block does no harm to the other entries.
  ASSERT_TRUE(LookUpMessageOverride(150, text, 64));
  EXPECT_EQ(std::u16string(text), u"Fehler");
  EXPECT_FALSE(LookUpMessageOverride(151, text, 64));  // a row without an entry
  EXPECT_FALSE(LookUpMessageOverride(516, text, 64));  // no row at all
  EXPECT_FALSE(LookUpMessageOverride(1, text, 64));    // only message rows: not $STARTDLG:IDOK
  EXPECT_FALSE(IsRightToLeft());
  Language().Clear();
  EXPECT_FALSE(LookUpMessageOverride(150, text, 64));
}

TEST(LanguageBlockTest, ByteAndUtf16BlocksGiveTheSameEntries) {
  test::LanguageBlockReset reset;
  // The literal is split after \xDF because the hex escape would otherwise take the following "e"
  // as another digit. The direction line stands between two dialog entries and must leave the
  // prefix $STARTDLG as it is.
  const std::string lines = "IDS_ERROR Fehler\r\n:DIALOG STARTDLG\r\nIDOK \"Jetzt installieren \"\r\n"
                            ":DIRECTION RTL\r\nCAPTION Gr\xFC\xDF" "e\r\n";
  // At offset 8180 the 16-byte marker runs across the search's first block edge at 8192. The added
  // zero byte ends the text.
  std::vector<std::uint8_t> byteModule = FileWith(9000, 8180, Bytes(test::MarkerText() + "\r\n" + lines + '\0'));
  std::u16string wideLines = u"IDS_ERROR Fehler\r\n:DIALOG STARTDLG\r\nIDOK \"Jetzt installieren \"\r\n"
                             u":DIRECTION RTL\r\nCAPTION Grüße\r\n";
  std::vector<std::uint8_t> wideModule = ModuleWithBlock(wideLines);
  for (const auto* module : {&byteModule, &wideModule}) {
    // Without this the second round could pass on the entries left by the first.
    Language().Clear();
    LoadLanguageBlockFrom(ReaderOver(*module));
    std::u16string text;
    ASSERT_TRUE(Language().LookUpByKey("s:IDS_ERROR", text));
    EXPECT_EQ(text, u"Fehler");
    ASSERT_TRUE(Language().LookUpByKey("$STARTDLG:IDOK", text));
    EXPECT_EQ(text, u"Jetzt installieren ");
    ASSERT_TRUE(Language().LookUpByKey("$STARTDLG:CAPTION", text));
    EXPECT_EQ(text, u"Grüße");
    EXPECT_TRUE(IsRightToLeft());
  }
}

TEST(LanguageBlockTest, NoMarkerOrStopFirstKeepsTheBuiltInTexts) {
  test::LanguageBlockReset reset;
  auto noMarker = FileWith(50000, 0, Bytes("MZ"));
  LoadLanguageBlockFrom(ReaderOver(noMarker));
  EXPECT_TRUE(Language().IsEmpty());
  auto stopFirst = ModuleWithBlock(u"IDS_ERROR Fehler\r\n:DIRECTION RTL\r\n");
  auto stop = Bytes(test::StopText());
  // Offset 100 lies before the marker at 5000, so the search ends there and neither the entry nor
  // the direction takes effect.
  std::copy(stop.begin(), stop.end(), stopFirst.begin() + 100);
  LoadLanguageBlockFrom(ReaderOver(stopFirst));
  EXPECT_TRUE(Language().IsEmpty());
  EXPECT_FALSE(IsRightToLeft());
}

// The cache keeps the wording a text had when it was first fetched, so texts
// fetched before the block is loaded stay English for the whole run.
TEST(LanguageBlockTest, TextsFetchedBeforeLoadingKeepTheirWording) {
  test::LanguageBlockReset reset;
  const char16_t* before = LoadMessageText(262);  // IDS_DICTSUGGESTCANCEL
  // A copy, so that the comparison below would also notice the cached text being overwritten in
  // place.
  const std::u16string english = before;
  auto module = ModuleWithBlock(u"IDS_DICTSUGGESTCANCEL Abbrechen?\r\nIDS_EXTRACTIONCANCELLED Abgebrochen\r\n");
  LoadLanguageBlockFrom(ReaderOver(module));
  EXPECT_EQ(std::u16string(LoadMessageText(262)), english);
  // The same pointer must come back: a caller may still hold the one it got before the block was
  // loaded.
  EXPECT_EQ(LoadMessageText(262), before);
  EXPECT_EQ(std::u16string(LoadMessageText(263)), u"Abgebrochen");
}

TEST(LanguageBlockTest, LoadsFromAFileOnDisk) {
  test::LanguageBlockReset reset;
  auto module = ModuleWithBlock(u"IDS_DONE Schließen\r\n");
  const auto path = std::filesystem::temp_directory_path() / "qrx_language_block_test.bin";
  {
    // The inner scope closes the stream, so all bytes are in the file before it is loaded.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  }
  const std::string name = path.string();
  // The path is widened byte by byte, which gives the right name only while it is plain ASCII.
  LoadLanguageBlock(std::u16string(name.begin(), name.end()));
  std::u16string text;
  ASSERT_TRUE(Language().LookUpByKey("s:IDS_DONE", text));
  EXPECT_EQ(text, u"Schließen");
  std::filesystem::remove(path);
  // Emptied first, so that the check after the failed load cannot be met by, or trip over, the
  // entry loaded above.
  Language().Clear();
  LoadLanguageBlock(u"/nonexistent/qrx/module.exe");
  EXPECT_TRUE(Language().IsEmpty());
}

// A block's text that serves as a format goes through the formatter, whose
// arguments carry their types: directives that would read or write through
// missing or mistyped arguments print nothing or the argument given.
TEST(LanguageBlockTest, HostileFormatTextIsHarmless) {
  test::LanguageBlockReset reset;
  auto module = ModuleWithBlock(u"IDS_CANNOTOPEN %s|%s|%d|%n|%x|%ls|%c|%p|%*s|%.*s|%9999999999s|%-2147483648d|%I64u%\r\n");
  LoadLanguageBlockFrom(ReaderOver(module));
  char16_t format[2048];
  ASSERT_TRUE(LookUpMessageOverride(114, format, 2048));
  // Only the first %s has an argument. It prints the 8 units of "name.txt", and the literal "|"
  // makes 9; the directives after it find no argument left. The huge widths must not lengthen the
  // line beyond the limit checked below.
  std::u16string line = FormatText(format, u"name.txt");
  EXPECT_EQ(line.substr(0, 9), u"name.txt|");
  EXPECT_LE(line.size(), 262143u);
}

}  // namespace
}  // namespace qrx
