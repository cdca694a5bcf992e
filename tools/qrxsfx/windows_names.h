// Names as Windows sees them: what a file name may hold, and when two names
// are the same file.
#pragma once

#include <string>

namespace qrxsfx {

// Why `component` (one name between separators, UTF-8) cannot be a file name
// on Windows, or the empty text when it can: reserved or control characters,
// a trailing dot or space (Windows drops them), a device name.
std::string WindowsNameProblem(const std::string& component);

// The form under which Windows compares names: precomposed (the module
// precomposes UTF-8 names when it extracts them), then upper case unit by unit.
// `name` is UTF-8; backslashes and slashes compare equal.
std::u16string WindowsNameKey(const std::string& name);

}  // namespace qrxsfx
