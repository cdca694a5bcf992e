// The identifier table and its index by prefix and number.
#include "localisation/identifier_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

namespace qrx {
namespace {

// The rows as written; used only while the module is compiled, to make the
// packed form and the sorted index below.
constexpr IdentifierRow kRows[] = {
#define QRX_MESSAGE(name, id, text) {"s:" #name, id},
#include "localisation/message_rows.inc"
#undef QRX_MESSAGE
#define QRX_DIALOG_ROW(dialog, control, id) {"$" #dialog ":" #control, id},
#include "localisation/dialog_rows.inc"
#undef QRX_DIALOG_ROW
};
// One row per message row and dialog row: the lists are the count.
constexpr std::size_t kRowCount = std::size(kRows);

constexpr std::string_view PrefixOf(std::string_view name) { return name.substr(0, name.find(':')); }

constexpr bool Before(const IdentifierRow& a, const IdentifierRow& b) {
  return std::make_tuple(PrefixOf(a.name), a.number) < std::make_tuple(PrefixOf(b.name), b.number);
}

// Positions in kRows by prefix, then number, sorted when the module is
// compiled. An insertion sort is stable: rows that share both keep their
// table order.
static_assert(kRowCount <= UINT16_MAX);
constexpr std::array<std::uint16_t, kRowCount> kSortedIndex = [] {
  std::array<std::uint16_t, kRowCount> index{};
  for (std::size_t i = 0; i < kRowCount; ++i) {
    std::size_t at = i;
    for (; at > 0 && Before(kRows[i], kRows[index[at - 1]]); --at) index[at] = index[at - 1];
    index[at] = static_cast<std::uint16_t>(i);
  }
  return index;
}();

// The packed form the module carries: every name in one block of text and
// six bytes a row, a quarter of the rows' own size and without an address
// (and its relocation) per name.
struct PackedRow {
  std::uint16_t name_offset;
  std::uint16_t number;
  std::uint8_t name_length;
};

constexpr std::size_t kNameUnits = [] {
  std::size_t units = 0;
  for (const IdentifierRow& row : kRows) units += row.name.size();
  return units;
}();

constexpr std::array<char, kNameUnits> kNames = [] {
  std::array<char, kNameUnits> names{};
  std::size_t at = 0;
  for (const IdentifierRow& row : kRows) {
    for (const char c : row.name) names[at++] = c;
  }
  return names;
}();

constexpr std::array<PackedRow, kRowCount> kPackedRows = [] {
  static_assert(kNameUnits <= UINT16_MAX);
  std::array<PackedRow, kRowCount> packed{};
  std::size_t offset = 0;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    packed[i] = {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(kRows[i].number),
                 static_cast<std::uint8_t>(kRows[i].name.size())};
    offset += kRows[i].name.size();
  }
  return packed;
}();

constexpr bool FitsThePackedForm() {
  for (const IdentifierRow& row : kRows) {
    if (row.number > UINT16_MAX || row.name.size() > UINT8_MAX) return false;
  }
  return true;
}
static_assert(FitsThePackedForm(), "a row's number or name no longer fits PackedRow");

// The rows, unpacked into zeroed storage on first use: a constant array of
// them would bring back an address and a relocation per name.
std::array<IdentifierRow, kRowCount> g_rows;

const std::array<IdentifierRow, kRowCount>& Rows() {
  static const bool unpacked = [] {
    for (std::size_t i = 0; i < kRowCount; ++i) {
      const PackedRow& row = kPackedRows[i];
      g_rows[i] = {std::string_view(kNames.data() + row.name_offset, row.name_length), row.number};
    }
    return true;
  }();
  static_cast<void>(unpacked);
  return g_rows;
}

}  // namespace

std::span<const IdentifierRow> IdentifierTable() { return Rows(); }

std::string_view RowPrefix(const IdentifierRow& row) { return PrefixOf(row.name); }

const IdentifierRow* FindIdentifierRow(std::string_view prefix, std::uint32_t number) {
  const std::array<IdentifierRow, kRowCount>& rows = Rows();
  const auto key = std::make_tuple(prefix, number);
  auto found = std::lower_bound(kSortedIndex.begin(), kSortedIndex.end(), key, [&rows](std::uint16_t at, const auto& k) {
    return std::make_tuple(PrefixOf(rows[at].name), rows[at].number) < k;
  });
  if (found == kSortedIndex.end()) return nullptr;
  const IdentifierRow& row = rows[*found];
  return PrefixOf(row.name) == prefix && row.number == number ? &row : nullptr;
}

}  // namespace qrx
