// The long-path retry shared by the Win32 file, lookup and attribute calls:
// every call on a name is tried as given and, when it fails, once more with the
// name's long-path form (which also reaches names ending in a dot or a space).
#pragma once

#include <windows.h>

#include <string>

#include "foundation/path_long.h"

namespace qrx {

inline const wchar_t* WideName(const char16_t* name) { return reinterpret_cast<const wchar_t*>(name); }

// Calls `call` (bool (const wchar_t*)) on the long-path form of `name`. When
// that form cannot be built the result is false and the last error is kept.
template <typename Call>
bool CallWithLongPath(const char16_t* name, Call&& call) {
  DWORD error = GetLastError();
  std::u16string longForm;
  if (!LongPathForm(name, longForm)) {
    SetLastError(error);
    return false;
  }
  return call(WideName(longForm.c_str()));
}

// Calls `call` on `name` and, if that fails, on its long-path form.
template <typename Call>
bool WithLongPathRetry(const char16_t* name, Call&& call) {
  return call(WideName(name)) || CallWithLongPath(name, call);
}

// Whether the system would drop the last character of `name` (a dot or a space)
// in the plain form.
inline bool EndsInDotOrSpace(const char16_t* name) {
  std::size_t length = std::char_traits<char16_t>::length(name);
  return length > 0 && (name[length - 1] == u'.' || name[length - 1] == u' ');
}

}  // namespace qrx
