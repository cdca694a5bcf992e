// The language block's texts for message identifiers: only identifiers with a
// row of the identifier table can be overridden, under the row's name.
#include "localisation/identifier_table.h"
#include "localisation/language_block.h"
#include "localisation/message_text.h"

namespace qrx {

bool LookUpMessageOverride(std::uint32_t id, char16_t* destination, std::size_t capacity) {
  const LanguageBlock& block = Language();
  if (block.IsEmpty()) return false;
  const IdentifierRow* row = FindIdentifierRow("s", id);
  if (!row) return false;
  return block.LookUpByKey(row->name, destination, capacity);
}

}  // namespace qrx
