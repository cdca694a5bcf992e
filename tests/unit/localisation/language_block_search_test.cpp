#include "localisation/language_block_search.h"

#include <gtest/gtest.h>

#include "localisation/language_markers.h"
#include "language_test_support.h"

namespace qrx {
namespace {

using test::Bytes;
using test::FileWith;
using test::ReaderOver;
using test::Utf16Bytes;

TEST(LanguageMarkersTest, AreTheMarkerInBothFormsAndTheStopSignature) {
  const LanguageMarkers& markers = Markers();
  EXPECT_EQ(std::string(markers.byte_marker.begin(), markers.byte_marker.end()), test::MarkerText());
  EXPECT_EQ(std::vector<std::uint8_t>(markers.wide_marker.begin(), markers.wide_marker.end()),
            Utf16Bytes(test::WideMarkerText()));
  EXPECT_EQ(std::string(markers.stop_signature.begin(), markers.stop_signature.end()), test::StopText());
}

TEST(LanguageBlockSearchTest, FileWithoutMarkerHasNoBlock) {
  for (std::size_t size : {0u, 5u, 16u, 8191u, 8192u, 8193u, 100000u}) {
    std::vector<std::uint8_t> file(size, '*');  // asterisks alone are no marker
    EXPECT_FALSE(FindLanguageBlock(ReaderOver(file))) << size;
  }
  // Nearly the marker.
  std::string almost = test::MarkerText();
  almost[5] = 'X';
  EXPECT_FALSE(FindLanguageBlock(ReaderOver(FileWith(20000, 100, Bytes(almost)))));
}

// The search's blocks: 8192 bytes each, each starting 16 bytes before the
// previous one ends.
constexpr std::size_t kBlock = 8192;
constexpr std::size_t kStep = kBlock - 16;

// Every offset around the first two block edges, in both forms: a marker
// that straddles two 8192-byte blocks is found where it starts (also a UTF-16
// marker starting 17 to 31 bytes before a block's end, which lies whole in
// neither block).
TEST(LanguageBlockSearchTest, MarkerStraddlingTwoBlocksIsFound) {
  for (std::size_t edge : {kBlock, kStep + kBlock}) {
    for (std::size_t offset = edge - 40; offset <= edge + 4; ++offset) {
      for (bool utf16 : {false, true}) {
        auto marker = utf16 ? Utf16Bytes(test::WideMarkerText()) : Bytes(test::MarkerText());
        auto found = FindLanguageBlock(ReaderOver(FileWith(3 * kBlock, offset, marker)));
        ASSERT_TRUE(found) << offset << (utf16 ? " utf16" : " bytes");
        EXPECT_EQ(found->start, offset);
        EXPECT_EQ(found->utf16, utf16);
      }
    }
  }
}

TEST(LanguageBlockSearchTest, ShortReadsFindTheSameMarker) {
  auto file = FileWith(30000, 8185, Utf16Bytes(test::WideMarkerText()));
  for (std::size_t piece : {1u, 7u, 4096u, 8191u}) {
    auto found = FindLanguageBlock(ReaderOver(file, piece));
    ASSERT_TRUE(found) << piece;
    EXPECT_EQ(found->start, 8185u);
    EXPECT_TRUE(found->utf16);
  }
}

TEST(LanguageBlockSearchTest, StopSignatureFirstEndsTheSearch) {
  auto stopThenMarker = FileWith(20000, 9000, Bytes(test::MarkerText()));
  auto stop = Bytes(test::StopText());
  std::copy(stop.begin(), stop.end(), stopThenMarker.begin() + 8190);  // straddles the first edge
  EXPECT_FALSE(FindLanguageBlock(ReaderOver(stopThenMarker)));

  auto markerThenStop = FileWith(20000, 9000, stop);
  auto marker = Bytes(test::MarkerText());
  std::copy(marker.begin(), marker.end(), markerThenStop.begin() + 500);
  auto found = FindLanguageBlock(ReaderOver(markerThenStop));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, 500u);
}

TEST(LanguageBlockSearchTest, FirstMarkerDecidesTheForm) {
  auto file = FileWith(20000, 3000, Bytes(test::MarkerText()));
  auto wide = Utf16Bytes(test::WideMarkerText());
  std::copy(wide.begin(), wide.end(), file.begin() + 1001);  // odd offsets are allowed
  auto found = FindLanguageBlock(ReaderOver(file));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, 1001u);
  EXPECT_TRUE(found->utf16);
}

// The search looks at 512 blocks. In the last one (from 511 x 8176) the byte
// marker and the stop signature are tested at offsets up to 8176, the UTF-16
// marker up to 8160, as in every block; one byte further nothing is found.
TEST(LanguageBlockSearchTest, SearchEndsAfter512Blocks) {
  const std::size_t lastBlock = 511 * kStep;
  struct Case {
    bool utf16;
    std::size_t offset;
    bool found;
  } cases[] = {
      {false, lastBlock - 5000, true}, {false, lastBlock + 100, true},   {false, lastBlock + kStep, true},
      {false, lastBlock + kStep + 1, false}, {false, lastBlock + kBlock + 50, false},
      {true, lastBlock + 2000, true},  {true, lastBlock + kStep - 16, true}, {true, lastBlock + kStep - 15, false},
  };
  for (const Case& c : cases) {
    const auto marker = c.utf16 ? Utf16Bytes(test::WideMarkerText()) : Bytes(test::MarkerText());
    const auto file = FileWith(lastBlock + kBlock + 100, c.offset, marker);
    auto found = FindLanguageBlock(ReaderOver(file));
    ASSERT_EQ(found.has_value(), c.found) << c.offset << (c.utf16 ? " utf16" : " bytes");
    if (found) {
      EXPECT_EQ(found->start, c.offset);
    }
  }
}

TEST(LanguageBlockTextTest, Utf16TextEndsAtItsFirstZeroUnit) {
  std::u16string block = test::WideMarkerText() + u"\r\nIDS_ERROR Fehler";
  auto bytes = Utf16Bytes(block + u'\0' + u"IDS_DONE after the end");
  auto file = FileWith(9000, 4097, bytes);
  EXPECT_EQ(ReadLanguageText(ReaderOver(file), {4097, true}), block);
  // Without a zero unit the text runs to the end of what was read; an odd
  // last byte is no unit.
  file.resize(4097 + 2 * block.size() + 1);
  EXPECT_EQ(ReadLanguageText(ReaderOver(file), {4097, true}).substr(0, block.size()), block);
  EXPECT_EQ(ReadLanguageText(ReaderOver(file), {4097, true}).size(), block.size());
}

TEST(LanguageBlockTextTest, ByteTextIsConvertedFromTheCodePage) {
  std::string block = test::MarkerText() + "\r\nIDS_ERROR Gr\xFC\xDF" "e";
  auto file = FileWith(9000, 10, Bytes(block + '\0' + "more"));
  EXPECT_EQ(ReadLanguageText(ReaderOver(file), {10, false}), test::WideMarkerText() + u"\r\nIDS_ERROR Grüße");
}

TEST(LanguageBlockTextTest, TextIsCutAtTheReadAndUnitLimits) {
  std::vector<std::uint8_t> file(kBlockReadLimit + 1000, 'a');
  EXPECT_EQ(ReadLanguageText(ReaderOver(file), {0, false}).size(), kBlockTextLimit);
  EXPECT_EQ(ReadLanguageText(ReaderOver(file), {0, true}).size(), kBlockReadLimit / 2);
  EXPECT_EQ(ReadLanguageText(ReaderOver(file), {file.size() + 5, true}), u"");
}

}  // namespace
}  // namespace qrx
