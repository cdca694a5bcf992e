// The script file as the comment bytes the module reads back.
#include "qrxsfx/script_encoding.h"

#include <gtest/gtest.h>

#include "foundation/text_convert.h"

namespace qrxsfx {
namespace {

// Encodes UTF-8 scripts into the bytes of a Windows code page and decodes them again with
// ScriptTextOf, which must give the same text. What cannot be encoded is returned as a list of
// problems, each with its first line and the character's name. The tests go from the default code
// page through refusals and their grouping to other code pages, the return from text to comment
// bytes, and the size limit.
TEST(EncodeScript, WritesCodePage1252AndTheModuleReadsItBack) {
  const std::string utf8 = "\xEF\xBB\xBFTitle=Caf\xC3\xA9 \xE2\x82\xAC 5\r\nPath=App\n";  // BOM, é, €
  const EncodedScript encoded = EncodeScript(utf8);
  EXPECT_TRUE(encoded.problems.empty());
  // The byte order mark is dropped, é becomes E9 and € becomes 80. CR LF and LF are both kept as
  // they stand.
  EXPECT_EQ(encoded.bytes, "Title=Caf\xE9 \x80 5\r\nPath=App\n");
  EXPECT_EQ(ScriptTextOf(encoded.bytes), u"Title=Caf\u00e9 \u20ac 5\r\nPath=App\n");
}

TEST(EncodeScript, NamesEachCharacterThatDoesNotFitWithItsLine) {
  struct Case {
    std::string utf8;
    std::size_t line;
    std::string named;
  } cases[] = {
      {"Title=ok\nTitle=\xC5\x81\xC3\xB3" "d\xC5\xBA\n", 2, "U+0141"},  // Łódź: Ł and ź have no byte in 1252
      {"Text=\xE6\x97\xA5\n", 1, "U+65E5"},
      {"Text=\xF0\x9F\x98\x80", 1, "U+1F600"},
      {"a\nb\nTitle=x\x01y", 3, "U+0001"},
      {"Title=\xC2\x81", 1, "U+0081"},  // a C1 control, although 1252 has a byte for it
      {"Title=\xC3", 1, "not UTF-8"},
      {"Title=\xC0\xAF", 1, "not UTF-8"},  // overlong "/"
      {std::string("Title=a\0b", 9), 1, "U+0000"},
  };
  for (const Case& c : cases) {
    const EncodedScript encoded = EncodeScript(c.utf8);
    // Asserted because the next lines read the first problem. Later problems are not compared
    // here; the first row has a second one, for ź.
    ASSERT_FALSE(encoded.problems.empty()) << c.utf8;
    EXPECT_EQ(encoded.problems[0].line, c.line) << c.utf8;
    EXPECT_NE(encoded.problems[0].message.find(c.named), std::string::npos) << encoded.problems[0].message;
  }
  // Ł and ź are refused while ó fits, which makes two. The literal is split before "d" because a
  // hex escape would otherwise take that letter as another digit.
  EXPECT_EQ(EncodeScript("Title=\xC5\x81\xC3\xB3" "d\xC5\xBA").problems.size(), 2u);  // each once
}

TEST(EncodeScript, NamesACharacterOnceWithTheOtherLinesItStandsOn) {
  // "Ł" twice on line 1 and once on line 3; Latin-1 bytes (a script not saved as UTF-8) on lines 2 and 3.
  const EncodedScript encoded = EncodeScript("Title=\xC5\x81\xC5\x81\nText=\xE9t\xE9\nPath=\xC5\x81\xE9\n");
  ASSERT_EQ(encoded.problems.size(), 2u);
  EXPECT_EQ(encoded.problems[0].line, 1u);
  EXPECT_NE(encoded.problems[0].message.find("U+0141"), std::string::npos);
  EXPECT_NE(encoded.problems[0].message.find("also on line 3"), std::string::npos) << encoded.problems[0].message;
  EXPECT_EQ(encoded.problems[1].line, 2u);
  EXPECT_NE(encoded.problems[1].message.find("not UTF-8"), std::string::npos);
  EXPECT_NE(encoded.problems[1].message.find("also on line 3"), std::string::npos) << encoded.problems[1].message;
}

TEST(EncodeScript, WritesTheCodePageOfTheWindowsItIsMeantFor) {
  struct Case {
    unsigned codePage;
    std::string utf8, bytes;
  } cases[] = {
      {1255, "Title=\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\n", "Title=\xF9\xEC\xE5\xED\r\n"},  // Hebrew
      {1251, "Title=\xD0\x9F\xD1\x80\xD0\xB8\n", "Title=\xCF\xF0\xE8\n"},                       // Cyrillic
      {1250, "Title=\xC5\x81\xC3\xB3" "d\xC5\xBA", "Title=\xA3\xF3\x64\x9F"},                       // Łódź
      {932, "Title=\xE6\x97\xA5\xE6\x9C\xAC", "Title=\x93\xFA\x96\x7B"},                         // Japanese, two bytes each
  };
  for (const Case& c : cases) {
    const EncodedScript encoded = EncodeScript(c.utf8, c.codePage);
    EXPECT_TRUE(encoded.problems.empty()) << c.codePage;
    EXPECT_EQ(encoded.bytes, c.bytes) << c.codePage;
    // The expected text is converted straight from the UTF-8 source, so encoding and decoding
    // cannot hide the same mistake in each other.
    std::u16string wide;
    qrx::Utf8ToWide(c.utf8, wide);
    EXPECT_TRUE(ScriptTextOf(encoded.bytes, c.codePage) == wide) << c.codePage;
  }
  // What the chosen code page lacks is refused and named with it.
  const EncodedScript refused = EncodeScript("Title=Caf\xC3\xA9", 1255);
  // Code page 1252 has é but 1255 does not, so the same title passes or fails by the code page
  // chosen, and the message must name it.
  ASSERT_EQ(refused.problems.size(), 1u);
  EXPECT_NE(refused.problems[0].message.find("U+00E9"), std::string::npos);
  EXPECT_NE(refused.problems[0].message.find("code page 1255"), std::string::npos) << refused.problems[0].message;
  for (unsigned codePage : {874u, 932u, 936u, 949u, 950u, 1250u, 1252u, 1258u}) EXPECT_TRUE(IsWritableCodePage(codePage));
  // 1249 and 1259 lie just outside the accepted 1250 and 1258. The DOS code pages 437 and 850,
  // UTF-8 (65001) and 0 are refused as well.
  for (unsigned codePage : {0u, 437u, 850u, 1249u, 1259u, 65001u}) EXPECT_FALSE(IsWritableCodePage(codePage));
}

TEST(EncodeScript, TheCommentBytesComeBackFromTheTextTheEngineReadInCodePage1252) {
  std::string every;
  // The counter is an int because a byte could never reach 256 and the loop would not end. Zero is
  // left out; every other byte must come back, including those to which code page 1252 assigns no
  // character.
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  EXPECT_EQ(CommentBytesOf(ScriptTextOf(every)), every);
}

TEST(EncodeScript, RefusesAScriptTheModuleCannotReachAtTheEndOfItsFile) {
  // The limit itself is still allowed and one byte more is refused. The text is plain ASCII, so
  // its length in UTF-8 and in the code page is the same.
  EXPECT_TRUE(EncodeScript(std::string(kMaxScriptBytes, 'x')).problems.empty());
  const EncodedScript tooLong = EncodeScript(std::string(kMaxScriptBytes + 1, 'x'));
  ASSERT_EQ(tooLong.problems.size(), 1u);
  EXPECT_NE(tooLong.problems[0].message.find("65514"), std::string::npos);
}

}  // namespace
}  // namespace qrxsfx
