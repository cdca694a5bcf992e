// Names of the volume files of a split archive.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/archive_input.h"

namespace qrx {

namespace {

// Index of the extension's dot (after the last separator), or npos.
std::size_t ExtensionDot(const std::u16string& name) {
  const std::size_t dot = name.find_last_of(u'.');
  const std::size_t sep = name.find_last_of(u"\\/");
  if (dot == std::u16string::npos) return dot;
  // A dot left of the last separator belongs to a folder: in "a.b\c" the dot is at 1 and the
  // separator at 3, so the name has no extension.
  if (sep != std::u16string::npos && dot < sep) return std::u16string::npos;
  if (sep == std::u16string::npos && name.size() >= 2 && name[1] == u':' && dot < 2)
    return std::u16string::npos;
  return dot;
}

// `name` with its extension replaced by `extension` and then `digits`.
std::u16string WithExtension(const std::u16string& name, std::u16string_view extension,
                             std::u16string_view digits = {}) {
  std::u16string result(name, 0, ExtensionDot(name));
  result.push_back(u'.');
  result.append(extension).append(digits);
  return result;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Only `text` is folded, so `prefix` must be lower case. `whole` also requires the text to end
// where the prefix does.
bool StartsWithNoCase(const std::u16string& text, std::size_t at, const char16_t* prefix, bool whole) {
  std::size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (at + i >= text.size() || Lower(text[at + i]) != prefix[i]) return false;
  }
  return !whole || at + i == text.size();
}

}  // namespace

bool IsZipxArchiveName(const std::u16string& archiveName) {
  const std::size_t dot = ExtensionDot(archiveName);
  if (dot == std::u16string::npos) return false;
  // ".zx" need only begin the extension, so a volume name such as "a.zx01" counts as zipx too.
  return StartsWithNoCase(archiveName, dot, u".zipx", true) ||
         StartsWithNoCase(archiveName, dot, u".zx", false);
}

std::u16string VolumeName(const std::u16string& archiveName, std::uint32_t diskIndex) {
  // "z%s%02d" with "x" for zipx archives and the 1-based volume number.
  char16_t room[20];
  char16_t* const end = room + 20;
  char16_t* first = end;
  std::uint64_t number = std::uint64_t{diskIndex} + 1;
  do {
    *--first = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  if (end - first < 2) *--first = u'0';
  return WithExtension(archiveName, IsZipxArchiveName(archiveName) ? u"zx" : u"z",
                       std::u16string_view(first, end - first));
}

std::u16string LastVolumeName(const std::u16string& archiveName) {
  return WithExtension(archiveName, IsZipxArchiveName(archiveName) ? u"zipx" : u"zip");
}

}  // namespace qrx
