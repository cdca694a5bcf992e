// The language block: texts from a section of the module's own file that
// replace message texts and dialog texts, resize dialogs and may switch the
// layout to right to left. One process-wide instance, loaded once at start-up
// before the first dialog and not changed afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localisation/language_block_parser.h"
#include "localisation/language_block_search.h"

namespace qrx {

class LanguageBlock {
 public:
  // Replaces everything with `parsed` and sorts the key index.
  void Adopt(ParsedLanguage parsed);
  void Clear();

  // Copies the text of the entry with `key` into `destination`, cut to
  // capacity - 1 units and terminated (nothing is written when capacity is
  // 0). Of several entries with one key, the last in the block is used.
  bool LookUpByKey(std::string_view key, char16_t* destination, std::size_t capacity) const;
  // The same, as a string; false when there is no such entry.
  bool LookUpByKey(std::string_view key, std::u16string& text) const;

  bool IsEmpty() const { return entries_.empty(); }
  bool IsRightToLeft() const { return is_rtl_; }
  void SetRightToLeft(bool on) { is_rtl_ = on; }

 private:
  void SortKeyIndex();
  const LanguageEntry* Find(std::string_view key) const;

  std::vector<LanguageEntry> entries_;  // texts stay where parsing put them
  std::vector<std::uint32_t> key_index_;  // positions in entries_, sorted by key in byte order
  bool is_rtl_ = false;
};

// The process's one language block, empty until loaded.
LanguageBlock& Language();

// Fills the process's block from the file that `read` reaches: search, text
// and parse. Without a marker, or when memory runs out, the block stays empty
// and nothing is reported.
void LoadLanguageBlockFrom(const ReadAtFunction& read);

// The same from the file `fileName`, opened shared; a file that cannot be
// opened has no block. With `end`, the file is searched and read only before
// that offset (where the archive begins: a member's data is never a block).
void LoadLanguageBlockFile(const std::u16string& fileName, std::optional<std::uint64_t> end = std::nullopt);

// Loads the block from the module's own file `fileName` (opened shared),
// before `end` when given. On Windows a dialog resource named "RTL" in the
// module also sets right to left, and right to left then becomes the
// process's default layout, before any window exists.
void LoadLanguageBlock(const std::u16string& fileName, std::optional<std::uint64_t> end = std::nullopt);

bool IsRightToLeft();

}  // namespace qrx
