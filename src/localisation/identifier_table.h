// The identifier table: the names a language block may use for message texts
// ("s:IDS_ERROR", number = message identifier) and dialog texts
// ("$STARTDLG:IDOK", number = control identifier; SIZE and CAPTION are 0).
// Built from message_rows.inc and dialog_rows.inc, the same lists the resource
// script uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qrx {

struct IdentifierRow {
  std::string_view name;   // "s:IDS_ERROR" or "$STARTDLG:IDOK"
  std::uint32_t number;
};

// All rows: the message rows first (in identifier order), then the dialog rows.
std::span<const IdentifierRow> IdentifierTable();

// The part of a row's name before its first colon: "s" or "$STARTDLG".
std::string_view RowPrefix(const IdentifierRow& row);

// The row with `prefix` and `number` (through an index sorted by prefix, then
// number), or null. For dialog rows several share a number (SIZE and CAPTION
// are both 0); the first in table order is returned.
const IdentifierRow* FindIdentifierRow(std::string_view prefix, std::uint32_t number);

}  // namespace qrx
