#include "localisation/message_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "localisation/identifier_table.h"

namespace qrx {
namespace {

TEST(MessageTextTest, KnownTextIsCachedAndUnknownIsEmpty) {
  const char16_t* error = LoadMessageText(150);
  EXPECT_EQ(std::u16string(error), u"Error");
  EXPECT_EQ(LoadMessageText(150), error);
  EXPECT_EQ(std::u16string(LoadMessageText(151)),
            u"Errors encountered while performing the operation\nLook at the information window for more details");
  for (std::uint32_t id : {516u, 835u, 1030u, 1110u, 1135u, 99u, 269u}) {
    EXPECT_EQ(std::u16string(LoadMessageText(id)), u"") << id;
  }
}

TEST(MessageTextTest, BuiltInTextIsCutToCapacity) {
  char16_t small[6];
  // Capacity counts the terminator, so 4 leaves room for three units and "Error" becomes "Err".
  LoadBuiltInText(150, small, 4);
  EXPECT_EQ(std::u16string(small), u"Err");
  LoadBuiltInText(9999, small, 6);
  EXPECT_EQ(std::u16string(small), u"");
}

TEST(IdentifierTableTest, HoldsTheMessageAndDialogRows) {
  int messageRows = 0, dialogRows = 0;
  std::set<std::string_view> names;
  for (const IdentifierRow& row : IdentifierTable()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    if (RowPrefix(row) == "s") {
      ++messageRows;
      EXPECT_NE(std::u16string(LoadMessageText(row.number)), u"") << row.name;
    } else {
      ++dialogRows;
      EXPECT_EQ(row.name[0], '$');
    }
  }
  EXPECT_EQ(messageRows, 79);
  EXPECT_EQ(dialogRows, 40);
}

// The module keeps the rows packed: unpacked, every one reads exactly as the
// row lists write it, in their order.
TEST(IdentifierTableTest, RowsReadAsTheListsWriteThem) {
  const std::pair<std::string_view, std::uint32_t> written[] = {
#define QRX_MESSAGE(name, id, text) {"s:" #name, id},
#include "localisation/message_rows.inc"
#undef QRX_MESSAGE
#define QRX_DIALOG_ROW(dialog, control, id) {"$" #dialog ":" #control, id},
#include "localisation/dialog_rows.inc"
#undef QRX_DIALOG_ROW
  };
  const std::span<const IdentifierRow> rows = IdentifierTable();
  ASSERT_EQ(rows.size(), std::size(written));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, written[i].first) << i;
    EXPECT_EQ(rows[i].number, written[i].second) << i;
  }
}

TEST(IdentifierTableTest, FindsRowsByPrefixAndNumber) {
  const IdentifierRow* error = FindIdentifierRow("s", 150);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->name, "s:IDS_ERROR");
  const IdentifierRow* install = FindIdentifierRow("$STARTDLG", 1);
  ASSERT_NE(install, nullptr);
  EXPECT_EQ(install->name, "$STARTDLG:IDOK");
  const IdentifierRow* size = FindIdentifierRow("$LICENSEDLG", 0);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->name, "$LICENSEDLG:SIZE");
  EXPECT_EQ(FindIdentifierRow("s", 516), nullptr);
  EXPECT_EQ(FindIdentifierRow("s", 1), nullptr);
  // Number 150 exists under "s" only, so a match on the number alone would fail here.
  EXPECT_EQ(FindIdentifierRow("$STARTDLG", 150), nullptr);
  EXPECT_EQ(FindIdentifierRow("$NODLG", 1), nullptr);
}

}  // namespace
}  // namespace qrx
