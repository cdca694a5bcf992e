// The preload-list field and list: reading, and placing them as a tool does.
#include "startup/preload_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "startup/preload_list_writer.h"

namespace qrx {
namespace {

// Checks the eight-byte field that tells where the preload list starts, the list itself, and the
// tool functions that write both. Two helpers turn literals into the raw bytes the reader takes: a
// field padded with zeros, and UTF-16 text with the low byte first. The reader is tested alone
// first. Then a list is encoded, appended to an image and pointed to by the field, and the reader
// must get the same names back. The last test holds the writer to the reader's limits.
std::optional<std::uint64_t> Offset(const char* text) {
  char field[kPreloadFieldSize] = {};
  // Text of eight characters fills the field and leaves no closing zero, so "99999999" also checks
  // that reading stops at the field's end.
  std::memcpy(field, text, std::min(std::strlen(text), kPreloadFieldSize));
  return PreloadListOffset(field);
}

std::vector<std::uint8_t> Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

TEST(PreloadListTest, FieldReadsLikeAtoi) {
  struct Case { const char* field; std::optional<std::uint64_t> offset; };
  // Blanks and a plus sign are skipped and digits count up to the first other character, so
  // "512abc" gives 512. Zero, a negative number and text without leading digits, such as the unset
  // marker "xlistpos", all mean that there is no list.
  const Case cases[] = {
      {"xlistpos", std::nullopt}, {"x1234567", std::nullopt}, {"0", std::nullopt},       {"00000000", std::nullopt},
      {"12345678", 12345678},     {"  4096", 4096},          {"\t+77", 77},             {"-100", std::nullopt},
      {"512abc", 512},            {"abc", std::nullopt},     {"", std::nullopt},        {"99999999", 99999999},
      {" \n\r 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Offset(c.field), c.offset);
  }
}

TEST(PreloadListTest, NamesAreCommandLineTokensUpToAZeroUnit) {
  auto names = [](std::u16string_view text) {
    std::vector<std::uint8_t> bytes = Utf16(text);
    return PreloadListNames(bytes.data(), bytes.size());
  };
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(names(u"a.dll\tb.dll  \"my lib.dll\""), (Names{u"a.dll", u"b.dll", u"my lib.dll"}));
  // The length is given because the view would otherwise end at the zero: five units, the zero and
  // five more make 11.
  EXPECT_EQ(names(std::u16string_view(u"a.dll\0b.dll", 11)), (Names{u"a.dll"}));
  EXPECT_EQ(names(u""), Names{});
  // A last odd byte is not a whole unit and is dropped.
  std::vector<std::uint8_t> odd = Utf16(u"ab");
  odd.push_back('c');
  EXPECT_EQ(PreloadListNames(odd.data(), odd.size()), (Names{u"ab"}));
  // Only the first 32766 bytes count.
  std::u16string longText(kPreloadListMaxBytes / 2 - 1, u'a');
  longText += u" tail.dll";
  // The run of "a" and the blank fill exactly kPreloadListMaxBytes / 2 units, so "tail.dll" begins
  // just past the limit.
  EXPECT_EQ(names(longText), (Names{std::u16string(kPreloadListMaxBytes / 2 - 1, u'a')}));
}

TEST(PreloadListTest, ToolPlacesAListTheReaderFinds) {
  std::vector<std::uint8_t> image(300, 0x90);
  std::memcpy(image.data() + 100, "xlistpos", 8);
  ASSERT_EQ(FindPreloadField(image), 100u);

  std::optional<std::vector<std::uint8_t>> list = EncodePreloadList({u"mpr.dll", u"my lib.dll"});
  ASSERT_TRUE(list.has_value());
  // Taken before the list is appended, so the offset is 300, the first byte after the old image.
  const std::size_t listOffset = image.size();
  image.insert(image.end(), list->begin(), list->end());
  image.insert(image.end(), {'P', 'K', 5, 6});  // whatever follows is not read as names
  ASSERT_TRUE(WritePreloadField(image, 100, listOffset));
  // Writing the offset overwrites the marker, so a second search finds no field to fill.
  EXPECT_FALSE(FindPreloadField(image).has_value());

  std::optional<std::uint64_t> offset = PreloadListOffset(reinterpret_cast<const char*>(image.data() + 100));
  ASSERT_EQ(offset, listOffset);
  // The size passed runs to the end of the image, past the list, so the zero unit alone has to
  // stop the reader.
  EXPECT_EQ(PreloadListNames(image.data() + *offset, image.size() - *offset),
            (std::vector<std::u16string>{u"mpr.dll", u"my lib.dll"}));
}

TEST(PreloadListTest, ToolRefusesWhatTheReaderCouldNotUse) {
  std::vector<std::uint8_t> twice(40, 0);
  std::memcpy(twice.data(), "xlistpos", 8);
  std::memcpy(twice.data() + 20, "xlistpos", 8);
  // With two markers it is unclear which one is the field, so neither is returned.
  EXPECT_FALSE(FindPreloadField(twice).has_value());
  EXPECT_FALSE(FindPreloadField(std::vector<std::uint8_t>(40, 0)).has_value());

  std::vector<std::uint8_t> image(16, 0);
  EXPECT_FALSE(WritePreloadField(image, 0, 0));
  EXPECT_FALSE(WritePreloadField(image, 0, 100000000));  // nine digits
  EXPECT_FALSE(WritePreloadField(image, 9, 5));           // the field would pass the end
  // Offset 8 plus eight bytes ends exactly at the image's 16, and 99999999 is the largest number
  // eight digits hold.
  EXPECT_TRUE(WritePreloadField(image, 8, 99999999));

  EXPECT_FALSE(EncodePreloadList({u"..\\evil.dll"}).has_value());
  EXPECT_FALSE(EncodePreloadList({u"C:\\x.dll"}).has_value());
  EXPECT_FALSE(EncodePreloadList({u"quo\"te.dll"}).has_value());
  // This name fills the whole limit and leaves no room for the zero unit, which even an empty list
  // has.
  EXPECT_FALSE(EncodePreloadList({std::u16string(kPreloadListMaxBytes / 2, u'a')}).has_value());
  EXPECT_EQ(EncodePreloadList({}), (std::vector<std::uint8_t>{0, 0}));
}

}  // namespace
}  // namespace qrx
