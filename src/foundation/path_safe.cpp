// Safe entry names: dropping prefixes that would leave the destination,
// guarding components that would name a stream or a device, and replacing
// characters file names may not hold.
#include "foundation/path_safe.h"

#include <algorithm>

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

// A component of dots and spaces with at least two dots ("..", ".. ", "...")
// may be taken as the parent folder once the system drops trailing dots and
// spaces; treat it as a parent reference.
bool IsParentLike(std::u16string_view component) {
  int dots = 0;
  for (char16_t c : component) {
    if (c == u'.') ++dots;
    else if (c != u' ') return false;
  }
  return dots >= 2;
}

// Leaves no colon (a stream name once the drive has been stripped) and no
// device name among the components: each such component gets a "_" in front.
void GuardComponents(std::u16string& name) {
  for (char16_t& c : name) {
    if (c == u':') c = u'_';
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsPathSeparator(name[i])) {
      if (IsDeviceName(std::u16string_view(name).substr(start, i - start))) {
        name.insert(start, 1, u'_');
        ++i;
      }
      start = i + 1;
    }
  }
}

}  // namespace

bool IsDeviceName(std::u16string_view component) {
  std::size_t end = component.find(u'.');
  if (end == std::u16string_view::npos) end = component.size();
  while (end > 0 && component[end - 1] == u' ') --end;
  std::u16string base;
  for (char16_t c : component.substr(0, end)) base += AsciiUpper(c);
  static constexpr std::u16string_view kFixed[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (std::u16string_view name : kFixed) {
    if (base == name) return true;
  }
  if (base.size() != 4 || (base.compare(0, 3, u"COM") != 0 && base.compare(0, 3, u"LPT") != 0)) return false;
  const char16_t last = base[3];
  return (last >= u'0' && last <= u'9') || last == u'\u00b9' || last == u'\u00b2' || last == u'\u00b3';
}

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

std::u16string SafeOutputName(const std::u16string& name) {
  std::u16string safe = name;
  for (;;) {
    std::u16string stripped;
    StripUnsafePrefix(safe, &stripped);
    safe = std::move(stripped);
    // Drop everything up to and including the last component that could act
    // as a parent reference.
    std::size_t cut = std::u16string::npos;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= safe.size(); ++i) {
      if (i == safe.size() || IsPathSeparator(safe[i])) {
        if (IsParentLike(std::u16string_view(safe).substr(start, i - start))) cut = i;
        start = i + 1;
      }
    }
    if (cut == std::u16string::npos) {
      GuardComponents(safe);
      return safe;
    }
    safe.erase(0, std::min(cut + 1, safe.size()));
  }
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
