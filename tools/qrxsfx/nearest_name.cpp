/*
 * Finds a close match for a mistyped word by computing its Levenshtein distance to each candidate
 * and keeping the smallest within a limit; UTF-8 words are widened first and take the same path.
 */
#include "qrxsfx/nearest_name.h"

#include <algorithm>

#include "foundation/text_char_class.h"
#include "foundation/text_convert.h"

namespace qrxsfx {

std::size_t NameDistance(std::u16string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The row still holds the previous character's distances from here on, so the old value is
      // saved before it is overwritten and becomes the next column's diagonal.
      const std::size_t above = row[j];
      const bool same = qrx::AsciiUpper(a[i - 1]) == qrx::AsciiUpper(static_cast<char16_t>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> NearestName(std::u16string_view word, const std::vector<std::string_view>& candidates) {
  std::optional<std::string> nearest;
  std::size_t best = 3;
  for (const std::string_view name : candidates) {
    const std::size_t d = NameDistance(word, name);
    // Swapped letters cost two edits: "lenght" still finds "length", but "lsit" does not find
    // "list", whose four characters allow only one.
    if (d < best && d <= (name.size() >= 5 ? 2u : 1u)) {
      best = d;
      nearest = std::string(name);
    }
  }
  return nearest;
}

std::optional<std::string> NearestName(std::string_view word, const std::vector<std::string_view>& candidates) {
  std::u16string wide;
  qrx::Utf8ToWide(std::string(word), wide);
  return NearestName(std::u16string_view(wide), candidates);
}

}  // namespace qrxsfx
