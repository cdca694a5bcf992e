#include "localisation/language_block_writer.h"

#include <gtest/gtest.h>

#include "language_test_support.h"

namespace qrx {
namespace {

using test::Bytes;
using test::ReaderOver;
using test::Utf16Bytes;

// Filler of 0x90 holds neither a marker nor a stop, so whatever the search finds in such an image
// was added by the test.
std::vector<std::uint8_t> Image(std::size_t size = 40000) { return std::vector<std::uint8_t>(size, 0x90); }

// What the module reads back from `file`: found where, in which form, and the entries.
struct ReadBack {
  bool found = false;
  std::uint64_t start = 0;
  bool utf16 = false;
  ParsedLanguage parsed;
};

// ReaderOver keeps a reference to `file`, so both readers are built and used up while the argument
// is alive. When no block is found the other fields keep their defaults, which is why tests check
// `found` or the entry count first.
ReadBack Read(const std::vector<std::uint8_t>& file) {
  ReadBack back;
  auto place = FindLanguageBlock(ReaderOver(file));
  if (!place) return back;
  back.found = true;
  back.start = place->start;
  back.utf16 = place->utf16;
  back.parsed = ParseLanguageText(ReadLanguageText(ReaderOver(file), *place));
  return back;
}

// The archive that follows the block must not run into its text.
std::vector<std::uint8_t> WithArchive(std::vector<std::uint8_t> file) {
  // The archive repeats real identifiers at a line start, so a block read past its end would show
  // up as extra entries.
  auto archive = Bytes("PK\x03\x04 IDS_DONE archive bytes\r\nIDS_ERROR not text");
  file.insert(file.end(), archive.begin(), archive.end());
  return file;
}

TEST(LanguageBlockWriterTest, Utf8FileBecomesAUtf16BlockBehindTheImage) {
  std::vector<std::uint8_t> image = Image();
  // The literal is split before "en" because a hex escape takes every hex digit that follows, and
  // 'e' is one.
  const std::string utf8 = "\xEF\xBB\xBF" "IDS_ERROR Fehler\r\n:DIALOG STARTDLG\r\nIDOK Schlie\xC3\x9F" "en\r\n";
  PlacementResult result = AppendLanguageBlock(image, Bytes(utf8));
  ASSERT_TRUE(result.ok) << result.problem;
  ReadBack back = Read(WithArchive(image));
  ASSERT_TRUE(back.found);
  // The block starts at the old image size, with no gap or padding in front.
  EXPECT_EQ(back.start, 40000u);
  EXPECT_TRUE(back.utf16);
  ASSERT_EQ(back.parsed.entries.size(), 2u);  // the marker line added in front is not an entry
  EXPECT_EQ(back.parsed.entries[0].key, "s:IDS_ERROR");
  EXPECT_EQ(back.parsed.entries[1].key, "$STARTDLG:IDOK");
  EXPECT_EQ(back.parsed.entries[1].text, u"Schließen");
}

TEST(LanguageBlockWriterTest, MarkerLineOfTheFileIsKept) {
  std::vector<std::uint8_t> image = Image();
  // The marker line itself holds an entry-like text, which must stay unread.
  PlacementResult result = AppendLanguageBlock(image, Bytes(test::MarkerText() + "* IDS_X no\nIDS_DONE Ende\n"));
  ASSERT_TRUE(result.ok) << result.problem;
  ReadBack back = Read(WithArchive(image));
  // A count of one shows that IDS_X on the marker line was skipped and the archive's lines were
  // not reached.
  ASSERT_EQ(back.parsed.entries.size(), 1u);
  EXPECT_EQ(back.parsed.entries[0].text, u"Ende");
}

TEST(LanguageBlockWriterTest, Utf16FileWithByteOrderMark) {
  // FF FE is the little-endian mark, matching Utf16Bytes, which writes the low byte of each unit
  // first.
  std::vector<std::uint8_t> source = {0xFF, 0xFE};
  auto text = Utf16Bytes(u":DIRECTION RTL\r\nIDS_ERROR שגיאה\r\n");
  source.insert(source.end(), text.begin(), text.end());
  std::vector<std::uint8_t> image = Image();
  ASSERT_TRUE(AppendLanguageBlock(image, source).ok);
  ReadBack back = Read(WithArchive(image));
  ASSERT_TRUE(back.utf16);
  EXPECT_TRUE(back.parsed.is_rtl);
  ASSERT_EQ(back.parsed.entries.size(), 1u);
  EXPECT_EQ(back.parsed.entries[0].text, u"שגיאה");
}

// Bytes that are not UTF-8 are a legacy code-page file: written as they stand.
TEST(LanguageBlockWriterTest, CodePageFileStaysInTheByteForm) {
  std::vector<std::uint8_t> image = Image();
  ASSERT_TRUE(AppendLanguageBlock(image, Bytes("IDS_DONE Schlie\xDF" "en\r\n")).ok);
  ReadBack back = Read(WithArchive(image));
  ASSERT_TRUE(back.found);
  EXPECT_FALSE(back.utf16);
  ASSERT_EQ(back.parsed.entries.size(), 1u);
  EXPECT_EQ(back.parsed.entries[0].text, u"Schließen");  // through code page 1252
}

TEST(LanguageBlockWriterTest, RefusesWhatTheModuleCouldNotRead) {
  // Each case must be refused for one reason, with the other argument acceptable. The two zero
  // cases pass an explicit length, since a literal read as a C string would end at the embedded
  // zero. The last case shows that a source of exactly kBlockTextLimit bytes is already too long.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> source;
  } cases[] = {
      {"zero character", Image(), Utf16Bytes(std::u16string_view(u"\xFEFFIDS_X a\0b", 11))},
      {"zero byte", Image(), Bytes(std::string("IDS_X \xE4\0b", 9))},
      {"big-endian", Image(), {0xFE, 0xFF, 0, 'I'}},
      {"odd UTF-16", Image(), {0xFF, 0xFE, 'I', 0, 'D'}},
      {"image already with a block", test::FileWith(40000, 300, Bytes(test::MarkerText())), Bytes("IDS_X a")},
      {"image ending the search", test::FileWith(40000, 300, Bytes(test::StopText())), Bytes("IDS_X a")},
      {"image beyond the search", Image(4300000), Bytes("IDS_X a")},
      {"text too long", Image(), std::vector<std::uint8_t>(kBlockTextLimit, 'a')},
  };
  for (Case& c : cases) {
    // The writer changes the image in place, so a copy is needed to prove that a refusal leaves no
    // partly written block behind.
    const std::vector<std::uint8_t> before = c.image;
    PlacementResult result = AppendLanguageBlock(c.image, c.source);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_FALSE(result.problem.empty()) << c.what;
    EXPECT_EQ(c.image, before) << c.what;
  }
}

TEST(LanguageBlockWriterTest, SearchStopHidesAMarkerInTheArchive) {
  std::vector<std::uint8_t> image = Image();
  // The stop has to go in before the archive: the search runs forward and gives up there, so it
  // never reaches the marker stored behind it.
  ASSERT_TRUE(AppendLanguageSearchStop(image).ok);
  auto archive = Bytes(test::MarkerText() + "\r\nIDS_ERROR from a stored file\r\n");
  image.insert(image.end(), archive.begin(), archive.end());
  EXPECT_FALSE(Read(image).found);
  // Without the stop the stored file would be taken for a block.
  std::vector<std::uint8_t> unmarked = Image();
  unmarked.insert(unmarked.end(), archive.begin(), archive.end());
  EXPECT_TRUE(Read(unmarked).found);
}

}  // namespace
}  // namespace qrx
