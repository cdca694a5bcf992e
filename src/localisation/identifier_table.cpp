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

using Index = std::array<const IdentifierRow*, kRowCount>;

bool Before(const IdentifierRow* a, const IdentifierRow* b) {
  return std::make_tuple(RowPrefix(*a), a->number) < std::make_tuple(RowPrefix(*b), b->number);
}

const Index& SortedIndex() {
  static const Index index = [] {
    Index built;
    for (std::size_t i = 0; i < kRowCount; ++i) built[i] = &kRows[i];
    std::stable_sort(built.begin(), built.end(), Before);
    return built;
  }();
  return index;
}

}  // namespace

std::span<const IdentifierRow> IdentifierTable() { return kRows; }

std::string_view RowPrefix(const IdentifierRow& row) { return row.name.substr(0, row.name.find(':')); }

const IdentifierRow* FindIdentifierRow(std::string_view prefix, std::uint32_t number) {
  const Index& index = SortedIndex();
  auto found = std::lower_bound(index.begin(), index.end(), std::make_tuple(prefix, number),
                                [](const IdentifierRow* row, const auto& key) {
                                  return std::make_tuple(RowPrefix(*row), row->number) < key;
                                });
  if (found == index.end() || RowPrefix(**found) != prefix || (*found)->number != number) return nullptr;
  return *found;
}

}  // namespace qrx
