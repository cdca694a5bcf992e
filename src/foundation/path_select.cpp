// Wildcard matching and the engine's entry selection.
#include "foundation/path_select.h"

#include "foundation/path_name.h"
#include "foundation/text_char_class.h"

namespace qrx {
namespace {

// Decides whether an entry is taken by matching its name part, without the folder, against fixed
// lists of masks. A match with an exclusion overrides any selection.
constexpr std::u16string_view kSelectMasks[] = {u"*"};
constexpr std::u16string_view kExcludeMasks[1] = {};  // no exclusions: the one slot never matches
constexpr std::size_t kExcludeCount = 0;

std::u16string_view UpToZero(std::u16string_view text) {
  std::size_t zero = text.find(u'\0');
  return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

}  // namespace

bool MatchesWildcard(std::u16string_view name, std::u16string_view mask) {
  name = UpToZero(name);
  mask = UpToZero(mask);
  // Greedy match with one backtrack point: the last "*" seen.
  std::size_t n = 0, m = 0, starMask = std::u16string_view::npos, starName = 0;
  while (n < name.size()) {
    // Tested before the literal case, so that a "*" in the name does not use up the mask's star as
    // an ordinary unit.
    if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == u'?' || AsciiUpper(mask[m]) == AsciiUpper(name[n]))) {
      ++m, ++n;
    } else if (starMask != std::u16string_view::npos) {
      // Lets the last star take one more unit and retries the rest of the mask: for "aXbc" and
      // "a*c", starName goes 1, 2, 3 until "c" matches.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

bool IsEntrySelected(std::u16string_view entryName) {
  // A name ending in a separator has an empty name part, which "*" still matches.
  std::u16string_view name = NamePart(entryName);
  bool selected = false;
  for (auto mask : kSelectMasks) selected = selected || MatchesWildcard(name, mask);
  for (std::size_t i = 0; i < kExcludeCount; ++i) {
    if (MatchesWildcard(name, kExcludeMasks[i])) return false;
  }
  return selected;
}

}  // namespace qrx
