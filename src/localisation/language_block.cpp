// The entries and their sorted index, and loading them from a file.
#include "localisation/language_block.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/disk_file.h"
#include "foundation/exit_codes.h"

namespace qrx {

void LanguageBlock::Adopt(ParsedLanguage parsed) {
  entries_ = std::move(parsed.entries);
  is_rtl_ = parsed.is_rtl;
  key_index_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) key_index_[i] = static_cast<std::uint32_t>(i);
  SortKeyIndex();
}

// A bottom-up merge sort, written out because a library sort brings several
// kilobytes of code into the module. Stable: equal keys keep their block
// order, so the last one is found.
void LanguageBlock::SortKeyIndex() {
  const std::size_t count = key_index_.size();
  std::vector<std::uint32_t> merged(count);
  for (std::size_t width = 1; width < count; width *= 2) {
    for (std::size_t left = 0; left < count; left += 2 * width) {
      const std::size_t middle = std::min(left + width, count);
      const std::size_t right = std::min(middle + width, count);
      std::size_t a = left, b = middle, out = left;
      while (a < middle || b < right) {
        const bool takeRight = a == middle || (b < right && entries_[key_index_[b]].key < entries_[key_index_[a]].key);
        merged[out++] = takeRight ? key_index_[b++] : key_index_[a++];
      }
    }
    key_index_.swap(merged);
  }
}

void LanguageBlock::Clear() { Adopt({}); }

const LanguageEntry* LanguageBlock::Find(std::string_view key) const {
  // Steps back from the first greater key. With sorted keys a, b, b, c, a search for b stops at c,
  // and the one before it is the later b.
  auto after = std::upper_bound(key_index_.begin(), key_index_.end(), key,
                                [this](std::string_view k, std::uint32_t i) { return k < entries_[i].key; });
  if (after == key_index_.begin()) return nullptr;
  const LanguageEntry& entry = entries_[*(after - 1)];
  return entry.key == key ? &entry : nullptr;
}

bool LanguageBlock::LookUpByKey(std::string_view key, char16_t* destination, std::size_t capacity) const {
  const LanguageEntry* entry = Find(key);
  if (!entry) return false;
  // With no capacity the call is a pure existence test and leaves the destination alone.
  if (capacity == 0) return true;
  const std::size_t length = std::min(entry->text.size(), capacity - 1);
  std::memcpy(destination, entry->text.data(), length * sizeof(char16_t));
  destination[length] = u'\0';
  return true;
}

bool LanguageBlock::LookUpByKey(std::string_view key, std::u16string& text) const {
  const LanguageEntry* entry = Find(key);
  if (!entry) return false;
  text = entry->text;
  return true;
}

LanguageBlock& Language() {
  static LanguageBlock block;
  return block;
}

bool IsRightToLeft() { return Language().IsRightToLeft(); }

void LoadLanguageBlockFrom(const ReadAtFunction& read) {
  try {
    std::optional<LanguageBlockPlace> place = FindLanguageBlock(read);
    if (!place) return;
    // Reading and parsing finish before Adopt starts, so a failure there has not touched the block
    // yet.
    Language().Adopt(ParseLanguageText(ReadLanguageText(read, *place)));
  } catch (const std::bad_alloc&) {
    // Adopt replaces the entries before it resizes the index; running out of memory between the
    // two would leave them out of step, and clearing empties both.
    Language().Clear();  // the built-in texts stay in force
  } catch (QRX_EXIT) {
    Language().Clear();  // the file could not be positioned
  }
}

void LoadLanguageBlockFile(const std::u16string& fileName, std::optional<std::uint64_t> end) {
  DiskFile file;
  if (!file.Open(fileName, kOpenShared)) return;
  const std::uint64_t limit = end.value_or(UINT64_MAX);
  LoadLanguageBlockFrom([&file, limit](std::uint64_t position, std::uint8_t* buffer, std::size_t size) -> std::size_t {
    if (position >= limit) return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit - position));
    if (!file.Seek(static_cast<std::int64_t>(position), kSeekBegin)) return 0;
    const std::int32_t count = file.Read(buffer, static_cast<std::uint32_t>(std::min<std::size_t>(size, 0x7FFFFFFF)));
    return count > 0 ? static_cast<std::size_t>(count) : 0;
  });
}

}  // namespace qrx
