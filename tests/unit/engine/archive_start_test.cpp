// Where the archive begins in a module file, and the language block search
// that ends there: a member's data is never taken for the block.
#include <gtest/gtest.h>

#include "engine/central_directory.h"
#include "engine_test_support.h"
#include "localisation/language_block.h"
#include "localisation/message_text.h"
#include "language_test_support.h"

namespace qrx {
namespace {

using namespace test;

std::string Image(std::size_t size) { return std::string(size, 'z'); }

TEST(ArchiveStart, LowestRecordOfTheArchiveInTheFile) {
  TempDir dir;
  const fs::path path = dir.path() / "setup.exe";
  const std::string archive = MiniZip({{"a.txt", "A"}, {"b.txt", "BB"}});
  struct Case { const char* what; std::string file; std::optional<std::int64_t> start; };
  const Case cases[] = {
      {"offsets from the archive's start", Image(5000) + archive, 5000},
      {"a bare archive", archive, 0},
      {"an empty archive behind an image", Image(300) + MiniZip({}), 300},
      {"no archive", Image(9000), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(path, c.file);
    EXPECT_EQ(FindArchiveStart(U16(path.string())), c.start);
  }
}

TEST(ArchiveStart, LanguageBlockSearchEndsWhereTheArchiveBegins) {
  LanguageBlockReset reset;
  TempDir dir;
  const fs::path path = dir.path() / "setup.exe";
  const std::string block = MarkerText() + "\r\nIDS_ERROR HIJACKED-BY-ARCHIVE-DATA\r\n";
  // A bare module with a ZIP appended, one stored member holding a block.
  WriteAll(path, Image(20000) + MiniZip({{"notes.txt", block}}));
  LoadLanguageBlockFile(U16(path.string()));
  ASSERT_FALSE(Language().IsEmpty());  // what an unbounded search takes
  Language().Clear();
  const std::optional<std::int64_t> start = FindArchiveStart(U16(path.string()));
  ASSERT_EQ(start, 20000);
  LoadLanguageBlockFile(U16(path.string()), static_cast<std::uint64_t>(*start));
  EXPECT_TRUE(Language().IsEmpty());

  // A block between the module and the archive is found as before.
  WriteAll(path, Image(20000) + MarkerText() + "\r\nIDS_ERROR Fehler\r\n" + std::string(1, '\0') +
                     MiniZip({{"notes.txt", block}}));
  const std::optional<std::int64_t> behindBlock = FindArchiveStart(U16(path.string()));
  ASSERT_TRUE(behindBlock);
  LoadLanguageBlockFile(U16(path.string()), static_cast<std::uint64_t>(*behindBlock));
  char16_t text[64];
  ASSERT_TRUE(LookUpMessageOverride(150, text, 64));
  EXPECT_EQ(std::u16string(text), u"Fehler");
}

TEST(ArchiveStart, WithoutAnArchiveTheSearchStillEndsAtTheCertificateTable) {
  LanguageBlockReset reset;
  TempDir dir;
  const fs::path path = dir.path() / "setup.exe";
  const std::string block = MarkerText() + "\r\nIDS_ARCBROKEN HIJACKED-BY-SIGNATURE\r\n";
  // Signed before the archive was appended: the archive lies in the table,
  // and so does a block added there later.
  const std::string archive = MiniZip({{"a.txt", "A"}});
  WriteAll(path, SignedImage(5000, 5000) + archive + block);
  EXPECT_EQ(FindArchiveStart(U16(path.string())), std::nullopt);
  const std::optional<std::int64_t> end = ModuleDataEnd(U16(path.string()));
  ASSERT_EQ(end, 5000);
  LoadLanguageBlockFile(U16(path.string()), static_cast<std::uint64_t>(*end));
  EXPECT_TRUE(Language().IsEmpty());

  // An archive before the table ends the search where it begins.
  WriteAll(path, SignedImage(5000, static_cast<std::uint32_t>(5000 + archive.size())) + archive + block);
  EXPECT_EQ(ModuleDataEnd(U16(path.string())), 5000);
  // Neither archive nor table: the whole file (an uninstaller's block).
  WriteAll(path, Image(5000) + block);
  EXPECT_EQ(ModuleDataEnd(U16(path.string())), std::nullopt);
}

}  // namespace
}  // namespace qrx
