// Safe entry names: dropping prefixes that would leave the destination, and
// replacing characters file names may not hold.
#include "foundation/path_safe.h"

#include "foundation/path_system.h"
#include "foundation/text_char_class.h"
#include "foundation/text_system.h"

namespace qrx {
namespace {

// The index after the last «\..» that is followed by a separator or the end.
std::size_t AfterLastParentReference(std::u16string_view path) {
  std::size_t n = path.size(), start = 0;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    if (!IsPathSeparator(path[i]) || path[i + 1] != u'.' || path[i + 2] != u'.') continue;
    if (i + 3 == n) {
      start = n;
    } else if (IsPathSeparator(path[i + 3])) {
      start = i + 4;
    }
  }
  return start;
}

// One round of skipping a drive, a UNC server and share, and leading
// separators and dot components, from `start`.
std::size_t SkipUnsafeLead(std::u16string_view path, std::size_t start) {
  std::size_t n = path.size(), p = start;
  if (p + 1 < n && path[p + 1] == u':') p += 2;
  if (p + 1 < n && IsPathSeparator(path[p]) && IsPathSeparator(path[p + 1])) {
    int separators = 0;
    for (std::size_t i = p + 2; i < n; ++i) {
      if (IsPathSeparator(path[i]) && ++separators == 2) {
        p = i + 1;
        break;
      }
    }
  }
  std::size_t q = p;
  while (q < n && (IsPathSeparator(path[q]) || path[q] == u'.')) {
    if (IsPathSeparator(path[q])) p = q + 1;
    ++q;
  }
  // A bare ".." left at the end would name the destination's parent.
  if (q == n && path.substr(p) == u"..") p = n;
  return p;
}

}  // namespace

std::size_t StripUnsafePrefix(std::u16string_view path, std::u16string* safePart) {
  std::size_t start = AfterLastParentReference(path);
  while (start < path.size()) {
    std::size_t p = SkipUnsafeLead(path, start);
    if (p == start) break;
    start = p;
  }
  if (safePart != nullptr) safePart->assign(path.substr(start));
  return start;
}

void ReplaceInvalidNameChars(std::u16string& name, bool extended) {
  constexpr std::u16string_view kExtended = u"?*<>|\"";
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    bool invalid = extended ? (c < 32 || kExtended.find(c) != std::u16string_view::npos) : (c == u'?' || c == u'*');
    if (invalid || (c == u':' && i > 1)) name[i] = u'_';
  }
}

void PrecomposeName(std::u16string& name) {
  if (SystemVersion() < 0x600) return;
  std::u16string composed = name;
  if (SystemPrecompose(composed)) name = std::move(composed);
}

}  // namespace qrx
