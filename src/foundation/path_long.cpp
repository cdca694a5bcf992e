// Building the long-path form of a name.
#include "foundation/path_long.h"

#include <utility>

#include "foundation/path_name.h"
#include "foundation/path_system.h"
#include "foundation/text_char_class.h"

namespace qrx {

bool LongPathFormFrom(std::u16string_view path, const std::u16string* currentDirectory,
                      std::u16string& output) {
  constexpr std::u16string_view kPrefix = u"\\\\?\\";
  if (path.empty()) return false;
  // Built aside, as `path` may be a view of `output`.
  std::u16string form(kPrefix);
  if (IsFullPath(path)) {
    if (HasDriveLetter(path)) {
      form.append(path);
    } else {
      if (path.size() < 3) return false;
      form.append(u"UNC").append(path.substr(1));
    }
  } else {
    if (currentDirectory == nullptr || currentDirectory->empty()) return false;
    const std::u16string& current = *currentDirectory;
    if (IsPathSeparator(path[0])) {
      // Relative to the root of the current drive.
      form.push_back(current[0]);
      form.push_back(u':');
    } else {
      if (path.size() >= 2 && path[0] == u'.' && IsPathSeparator(path[1])) path.remove_prefix(2);
      form.append(current);
      if (current.back() != u'\\') form.push_back(u'\\');
    }
    form.append(path);
  }
  output = std::move(form);
  return true;
}

bool LongPathForm(std::u16string_view path, std::u16string& output) {
  if (path.empty()) return false;
  // The current directory is asked for only when the path depends on it, so a full path cannot
  // fail because of it.
  if (IsFullPath(path)) return LongPathFormFrom(path, nullptr, output);
  std::u16string current;
  if (!CurrentDirectory(current)) return false;
  return LongPathFormFrom(path, &current, output);
}

bool FitsSystemPathLimitFrom(std::u16string_view path, const std::u16string* currentDirectory) {
  if (path.empty()) return true;
  // A name already in long-path form reaches the system as it stands.
  if (path.substr(0, 4) == u"\\\\?\\") return path.size() <= kMaxSystemPathLength;
  std::u16string longForm;
  // The length is measured with the prefix and current directory included. A name whose long form
  // cannot be built counts as not fitting.
  return LongPathFormFrom(path, currentDirectory, longForm) && longForm.size() <= kMaxSystemPathLength;
}

bool FitsOutputPathLimitsFrom(std::u16string_view path, const std::u16string* currentDirectory) {
  if (path.empty()) return true;
  std::u16string longForm;
  if (path.substr(0, 4) == u"\\\\?\\") {
    longForm = path;
  } else if (!LongPathFormFrom(path, currentDirectory, longForm)) {
    return false;
  }
  if (longForm.size() > kMaxSystemPathLength) return false;
  // «\\?\C:\a\b» has two levels, and so has «\\?\C:\a\b\»: the separators
  // behind the prefix, less one for a trailing separator.
  std::size_t levels = 0;
  for (std::size_t i = 4; i < longForm.size(); ++i) {
    if (IsPathSeparator(longForm[i]) && i + 1 < longForm.size()) ++levels;
  }
  return levels <= kMaxOutputPathLevels;
}

bool FitsSystemPathLimit(std::u16string_view path) {
  if (path.empty() || IsFullPath(path)) return FitsSystemPathLimitFrom(path, nullptr);
  std::u16string current;
  if (!CurrentDirectory(current)) return false;
  return FitsSystemPathLimitFrom(path, &current);
}

}  // namespace qrx
