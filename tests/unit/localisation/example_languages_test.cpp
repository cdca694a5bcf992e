// The example language files under examples/languages: complete for every
// message and dialog text, no key the module does not know, and every
// translated message keeps the format directives of its English text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "localisation/identifier_table.h"
#include "localisation/language_block_writer.h"
#include "localisation/message_text.h"
#include "language_test_support.h"

namespace qrx {
namespace {

// The block as the module reads it after the writer placed the file.
ParsedLanguage ReadExample(const std::string& name) {
  std::ifstream in(std::string(QRX_SOURCE_DIR) + "/examples/languages/" + name, std::ios::binary);
  std::vector<std::uint8_t> source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(source.empty()) << name;
  std::vector<std::uint8_t> file(70000, 0x90);
  PlacementResult placed = AppendLanguageBlock(file, source);
  EXPECT_TRUE(placed.ok) << placed.problem;
  auto place = FindLanguageBlock(test::ReaderOver(file));
  if (!place) return {};
  return ParseLanguageText(ReadLanguageText(test::ReaderOver(file), *place));
}

// The sequence of conversions in a format text: "%s", "%d", "%u".
std::u16string Directives(std::u16string_view text) {
  std::u16string found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    found += text.substr(i, 2);
    ++i;
  }
  return found;
}

class ExampleLanguageTest : public testing::TestWithParam<const char*> {};

TEST_P(ExampleLanguageTest, CoversEveryTextWithKnownKeysAndTheSameDirectives) {
  ParsedLanguage parsed = ReadExample(GetParam());
  std::set<std::string> keys;
  std::set<std::string_view> known;
  for (const IdentifierRow& row : IdentifierTable()) known.insert(row.name);
  for (const LanguageEntry& entry : parsed.entries) {
    EXPECT_TRUE(keys.insert(entry.key).second) << "twice: " << entry.key;
    EXPECT_TRUE(known.count(entry.key)) << "unknown key: " << entry.key;
    EXPECT_FALSE(entry.text.empty()) << entry.key;
  }
  LanguageBlock block;
  block.Adopt(std::move(parsed));
  for (const IdentifierRow& row : IdentifierTable()) {
    if (row.name.ends_with(":SIZE")) continue;  // a size is optional
    std::u16string text;
    EXPECT_TRUE(block.LookUpByKey(row.name, text)) << "missing: " << row.name;
    if (RowPrefix(row) == "s") {
      EXPECT_EQ(Directives(text), Directives(LoadMessageText(row.number))) << row.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleLanguageTest, testing::Values("german.txt", "hebrew.txt"));

TEST(ExampleLanguageDirection, GermanIsLeftToRightHebrewRightToLeft) {
  EXPECT_FALSE(ReadExample("german.txt").is_rtl);
  EXPECT_TRUE(ReadExample("hebrew.txt").is_rtl);
}

}  // namespace
}  // namespace qrx
