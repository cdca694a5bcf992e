// The identifier table and its index by prefix and number.
#include "localisation/identifier_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

namespace qrx {
namespace {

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

}  // namespace

std::span<const IdentifierRow> IdentifierTable() { return kRows; }

std::string_view RowPrefix(const IdentifierRow& row) { return PrefixOf(row.name); }

const IdentifierRow* FindIdentifierRow(std::string_view prefix, std::uint32_t number) {
  const auto key = std::make_tuple(prefix, number);
  auto found = std::lower_bound(kSortedIndex.begin(), kSortedIndex.end(), key, [](std::uint16_t at, const auto& k) {
    return std::make_tuple(PrefixOf(kRows[at].name), kRows[at].number) < k;
  });
  if (found == kSortedIndex.end()) return nullptr;
  const IdentifierRow& row = kRows[*found];
  return PrefixOf(row.name) == prefix && row.number == number ? &row : nullptr;
}

}  // namespace qrx
