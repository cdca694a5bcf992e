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
static_assert(kRowCount <= UINT8_MAX, "positions are kept in a byte");
constexpr std::array<std::uint8_t, kRowCount> kSortedIndex = [] {
  std::array<std::uint8_t, kRowCount> index{};
  for (std::size_t i = 0; i < kRowCount; ++i) {
    std::size_t at = i;
    for (; at > 0 && Before(kRows[i], kRows[index[at - 1]]); --at) index[at] = index[at - 1];
    index[at] = static_cast<std::uint8_t>(i);
  }
  return index;
}();

// The packed form the module carries: six bytes a row and the names front
// coded (each row keeps only what follows the part it shares with the name
// before it, "s:IDS_" or "$STARTDLG:IDC_" mostly), about a third of the
// rows' own size and without an address (and its relocation) per name.
struct PackedRow {
  std::uint16_t suffix_offset;  // in kSuffixes
  std::uint16_t number;
  std::uint8_t suffix_length;
  std::uint8_t shared;  // leading units taken from the name before
};

constexpr std::size_t SharedUnits(std::size_t row) {
  if (row == 0) return 0;
  const std::string_view name = kRows[row].name, before = kRows[row - 1].name;
  std::size_t shared = 0;
  while (shared < name.size() && shared < before.size() && shared < UINT8_MAX && name[shared] == before[shared]) ++shared;
  return shared;
}

constexpr std::size_t kNameUnits = [] {
  std::size_t units = 0;
  for (const IdentifierRow& row : kRows) units += row.name.size();
  return units;
}();

constexpr std::size_t kSuffixUnits = [] {
  std::size_t units = 0;
  for (std::size_t i = 0; i < kRowCount; ++i) units += kRows[i].name.size() - SharedUnits(i);
  return units;
}();

constexpr std::array<char, kSuffixUnits> kSuffixes = [] {
  std::array<char, kSuffixUnits> suffixes{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    for (const char c : kRows[i].name.substr(SharedUnits(i))) suffixes[at++] = c;
  }
  return suffixes;
}();

constexpr std::array<PackedRow, kRowCount> kPackedRows = [] {
  static_assert(kSuffixUnits <= UINT16_MAX);
  std::array<PackedRow, kRowCount> packed{};
  std::size_t offset = 0;
  for (std::size_t i = 0; i < kRowCount; ++i) {
    const std::size_t shared = SharedUnits(i);
    const std::size_t length = kRows[i].name.size() - shared;
    packed[i] = {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(kRows[i].number),
                 static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(shared)};
    offset += length;
  }
  return packed;
}();

constexpr bool FitsThePackedForm() {
  for (std::size_t i = 0; i < kRowCount; ++i) {
    if (kRows[i].number > UINT16_MAX || kRows[i].name.size() - SharedUnits(i) > UINT8_MAX) return false;
  }
  return true;
}
static_assert(FitsThePackedForm(), "a row's number or name no longer fits PackedRow");

// The names and rows, unpacked into zeroed storage on first use: a constant
// array of rows would bring back an address and a relocation per name.
std::array<char, kNameUnits> g_names;
std::array<IdentifierRow, kRowCount> g_rows;

const std::array<IdentifierRow, kRowCount>& Rows() {
  static const bool unpacked = [] {
    char* next = g_names.data();
    const char* before = next;
    for (std::size_t i = 0; i < kRowCount; ++i) {
      const PackedRow& row = kPackedRows[i];
      char* name = next;
      for (std::size_t k = 0; k < row.shared; ++k) *next++ = before[k];
      for (std::size_t k = 0; k < row.suffix_length; ++k) *next++ = kSuffixes[row.suffix_offset + k];
      g_rows[i] = {std::string_view(name, static_cast<std::size_t>(next - name)), row.number};
      before = name;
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
  auto found = std::lower_bound(kSortedIndex.begin(), kSortedIndex.end(), key, [&rows](std::uint8_t at, const auto& k) {
    return std::make_tuple(PrefixOf(rows[at].name), rows[at].number) < k;
  });
  if (found == kSortedIndex.end()) return nullptr;
  const IdentifierRow& row = rows[*found];
  return PrefixOf(row.name) == prefix && row.number == number ? &row : nullptr;
}

}  // namespace qrx
