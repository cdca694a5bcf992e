// Splitting, joining and testing path texts.
#include "foundation/path_name.h"

#include "foundation/text_char_class.h"
#include "foundation/text_compare.h"

namespace qrx {
namespace {

// Splits, joins and tests path texts without asking the file system. NameStart sets the boundary
// between folder and name, and the name and extension functions build on it, so a dot in a folder
// is not taken for an extension. Returned views and pointers point into the caller's text and are
// good only while that text lives unchanged.
constexpr std::u16string_view kLongPrefix = u"\\\\?\\";

bool StartsWithTwoBackslashes(std::u16string_view path) {
  return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

std::size_t LastSeparator(std::u16string_view path) {
  // The index runs one ahead of the unit tested, so the unsigned counter stops at 0 instead of
  // wrapping.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i - 1;
  }
  return kNoIndex;
}

}  // namespace

bool HasDriveLetter(std::u16string_view path) {
  return path.size() >= 2 && AsciiUpper(path[0]) >= u'A' && AsciiUpper(path[0]) <= u'Z' && path[1] == u':';
}

bool IsFullPath(std::u16string_view path) {
  return StartsWithTwoBackslashes(path) || (HasDriveLetter(path) && path.size() >= 3 && IsPathSeparator(path[2]));
}

bool HasWildcards(std::u16string_view path) {
  // The prefix holds a "?" of its own, which would otherwise make every long-form path look like a
  // mask.
  if (path.substr(0, kLongPrefix.size()) == kLongPrefix) path.remove_prefix(kLongPrefix.size());
  return path.find_first_of(u"*?") != std::u16string_view::npos;
}

std::size_t NameStart(std::u16string_view path) {
  std::size_t sep = LastSeparator(path);
  if (sep != kNoIndex) return sep + 1;
  return HasDriveLetter(path) ? 2 : 0;
}

std::u16string_view NamePart(std::u16string_view path) { return path.substr(NameStart(path)); }

const char16_t* NamePartOf(const char16_t* path) {
  return path + NameStart(std::u16string_view(path));
}

void RemoveNamePart(std::u16string& path) {
  std::size_t start = NameStart(path);
  if (start > 0 && IsPathSeparator(path[start - 1])) {
    // For «C:\f» the name starts at 3, so the separator at 2 stays; without it «C:» would mean the
    // drive's current folder. For «C:\dir\f» the start 7 drops to 6.
    bool rootSeparator = start == 1 || (start == 3 && HasDriveLetter(path));
    if (!rootSeparator) --start;
  }
  path.resize(start);
}

void ReplaceNamePart(std::u16string& path, std::u16string_view name) {
  // Unlike RemoveNamePart this keeps the separator, so the name can follow directly. `name` must
  // not view into `path`, whose units are overwritten here.
  path.resize(NameStart(path));
  path.append(name);
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string out(folder);
  bool bareDrive = folder.size() == 2 && HasDriveLetter(folder);
  if (!folder.empty() && folder.back() != u'\\' && !bareDrive) out.push_back(u'\\');
  out.append(name);
  return out;
}

void AddTrailingSeparator(std::u16string& path) {
  if (!path.empty() && path.back() != u'\\') path.push_back(u'\\');
}

std::u16string ToBackslashes(std::u16string_view path) {
  std::u16string out(path);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

std::u16string PathRoot(std::u16string_view path) {
  if (HasDriveLetter(path)) return std::u16string(path.substr(0, 2)) + u'\\';
  if (!StartsWithTwoBackslashes(path)) return {};
  std::size_t afterServer = path.find(u'\\', 2);
  if (afterServer == std::u16string_view::npos) return {};
  // «\\srv\share\d» has its server end at 5 and its share end at 11, giving «\\srv\share\».
  std::size_t afterShare = path.find(u'\\', afterServer + 1);
  if (afterShare == std::u16string_view::npos) return std::u16string(path);
  return std::u16string(path.substr(0, afterShare + 1));
}

std::size_t ExtensionIndex(std::u16string_view path) {
  std::size_t dot = path.rfind(u'.');
  // In «C:\a.b\file» the last dot is at 4 but the name starts at 7, so there is no extension.
  if (dot == std::u16string_view::npos || dot < NameStart(path)) return kNoIndex;
  return dot;
}

std::u16string_view ExtensionPart(std::u16string_view path) {
  std::size_t dot = ExtensionIndex(path);
  return dot == kNoIndex ? std::u16string_view() : path.substr(dot);
}

bool HasExtension(std::u16string_view path, std::u16string_view extension) {
  std::size_t dot = ExtensionIndex(path);
  std::u16string_view own = dot == kNoIndex ? std::u16string_view() : path.substr(dot + 1);
  return CompareNoCase(own, extension) == 0;
}

void SetExtension(std::u16string& path, std::u16string_view extension) {
  std::size_t dot = ExtensionIndex(path);
  // An empty `extension` still leaves the dot: «a.txt» becomes «a.».
  if (dot != kNoIndex) path.resize(dot);
  path.push_back(u'.');
  path.append(extension);
}

const char16_t* ExtensionOf(const char16_t* path) {
  std::size_t dot = ExtensionIndex(std::u16string_view(path));
  return dot == kNoIndex ? nullptr : path + dot;
}

}  // namespace qrx
