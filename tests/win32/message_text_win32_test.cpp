// LoadMessageText against the module's real string table, and the system's
// error texts as the error tracker reports them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/error_tracker.h"
#include "foundation/error_tracker_system.h"
#include "foundation/message_sink.h"
#include "localisation/identifier_table.h"
#include "localisation/message_text.h"

namespace qrx {
namespace {

class LineSink final : public MessageSink {
 public:
  void AppendErrorLine(std::u16string_view line) override { lines.emplace_back(line); }
  void PumpOneMessage() override {}
  int ShowBox(std::u16string_view, std::u16string_view, std::uint32_t) override { return kBoxAnswerCancel; }
  std::vector<std::u16string> lines;
};

TEST(MessageTextWin32, StringTableTextsAreCachedByIdentifier) {
  const char16_t* error = LoadMessageText(150);
  EXPECT_EQ(std::u16string(error), u"Error");
  EXPECT_EQ(LoadMessageText(150), error);
  EXPECT_EQ(std::u16string(LoadMessageText(104)), u"The file \"%s\" header is corrupt");
  EXPECT_EQ(std::u16string(LoadMessageText(162)),
            u"Some installation files are corrupt.\nPlease download a fresh copy and retry the installation");
  for (std::uint32_t id : {516u, 835u, 1030u, 1110u, 1137u}) EXPECT_EQ(std::u16string(LoadMessageText(id)), u"");
}

TEST(MessageTextWin32, EveryMessageRowHasItsStringTableText) {
  // The resource compiler reads the same row list; each text must come out
  // unit for unit as the C++ compiler reads it (quotes, line feeds, percents).
  struct Row {
    std::uint32_t id;
    std::u16string_view text;
  };
  constexpr Row kRows[] = {
#define QRX_MESSAGE(name, id, text) {id, u"" text},
#include "localisation/message_rows.inc"
#undef QRX_MESSAGE
  };
  int rows = 0;
  for (const IdentifierRow& row : IdentifierTable()) {
    if (RowPrefix(row) != "s") continue;
    ++rows;
    char16_t text[2048];
    LoadBuiltInText(row.number, text, 2048);
    auto expected = std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& r) { return r.id == row.number; });
    ASSERT_NE(expected, std::end(kRows)) << row.name;
    EXPECT_EQ(std::u16string(text), expected->text) << row.name;
  }
  EXPECT_EQ(rows, 79);
}

TEST(MessageTextWin32, StringTableTextIsCutToCapacity) {
  char16_t text[8];
  LoadBuiltInText(112, text, 4);  // "Not enough memory"
  EXPECT_EQ(std::u16string(text), u"Not");
}

TEST(ErrorTextWin32, SystemErrorBecomesLinesWithoutBreaks) {
  EXPECT_NE(SystemErrorText(ERROR_FILE_NOT_FOUND), u"");
  EXPECT_EQ(SystemErrorText(0x2FFFFFFF), u"");

  LineSink sink;
  ErrorTracker tracker(&sink);
  SetLastError(ERROR_ACCESS_DENIED);
  tracker.ReportCreateFailure(u"arc", u"C:\\x.txt");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_GE(sink.lines.size(), 2u);
  EXPECT_EQ(sink.lines[0], u"Cannot create C:\\x.txt");
  for (const std::u16string& line : sink.lines) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos);
  }
  EXPECT_EQ(tracker.ExitCode(), XC_CREATE);
  EXPECT_FALSE(tracker.SharingViolationSeen());

  SetLastError(ERROR_SHARING_VIOLATION);
  tracker.ReportCreateFailure(u"arc", u"C:\\busy.txt");
  EXPECT_TRUE(tracker.SharingViolationSeen());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

  // A code the system has no text for shows nothing and is still the last
  // error afterwards, so the write-retry box that follows reads the same code.
  sink.lines.clear();
  SetLastError(0x2FFFFFFF);
  tracker.ReportSystemError();
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_EQ(GetLastError(), 0x2FFFFFFFu);
}

}  // namespace
}  // namespace qrx
