// The long-path retry shared by the Win32 file, lookup and attribute calls:
// every call on a name is tried as given and, when it fails, once more with the
// name's long-path form (which also reaches names ending in a dot or a space).
// A name ending in a dot or a space skips the plain try, which would act on
// the name without that character; only reading tries it first. A name too
// long for the system is refused before any call.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/path_long.h"
#include "foundation/path_safe.h"
#include "foundation/text_char_class.h"

namespace qrx {

inline const wchar_t* WideName(const char16_t* name) { return reinterpret_cast<const wchar_t*>(name); }

// Whether `name` is too long for the system, which would cut it to a prefix
// of itself (possibly a name outside the folder meant); such a name never
// reaches a call, which fails with ERROR_FILENAME_EXCED_RANGE instead.
bool RefuseOverlongName(const char16_t* name);

// Whether the system would drop the last character of `name` (a dot or a space)
// in the plain form.
inline bool EndsInDotOrSpace(const char16_t* name) {
  std::size_t length = std::char_traits<char16_t>::length(name);
  return length > 0 && (name[length - 1] == u'.' || name[length - 1] == u' ');
}

// Whether the plain form of `name` reaches a different entry: «x.» and «x »
// mean «x» there. A last component of "." or ".." is a folder reference and
// one with wildcards a pattern («*.» keeps its plain meaning), not such a name.
// A name already in long-path form is taken as it stands.
inline bool PlainFormNamesAnotherEntry(const char16_t* name) {
  if (!EndsInDotOrSpace(name)) return false;
  std::u16string_view last(name);
  if (last.substr(0, 4) == u"\\\\?\\") return false;
  std::size_t separator = last.find_last_of(u"\\/:");
  if (separator != std::u16string_view::npos) last.remove_prefix(separator + 1);
  return last != u"." && last != u".." && last.find_first_of(u"*?") == std::u16string_view::npos;
}

// The retry rules live once, out of line, and reach each call through one
// small function per call type.
using NameCallThunk = bool (*)(void* call, const wchar_t* name);

template <typename Call>
bool InvokeNameCall(void* call, const wchar_t* name) {
  return (*static_cast<Call*>(call))(name);
}

template <typename Call>
void* NameCallAddress(Call& call) {
  return const_cast<void*>(static_cast<const void*>(&call));
}

bool CallWithLongPathThunk(const char16_t* name, NameCallThunk thunk, void* call);
bool PlainThenLongPathThunk(const char16_t* name, NameCallThunk thunk, void* call);
bool WithLongPathRetryThunk(const char16_t* name, NameCallThunk thunk, void* call);
bool LookUpWithLongPathRetryThunk(const char16_t* name, NameCallThunk thunk, void* call);

// Calls `call` (bool (const wchar_t*)) on the long-path form of `name`. When
// that form cannot be built the result is false and the last error is kept.
template <typename Call>
bool CallWithLongPath(const char16_t* name, Call&& call) {
  return CallWithLongPathThunk(name, &InvokeNameCall<std::remove_reference_t<Call>>, NameCallAddress(call));
}

// Calls `call` on `name` and, if that fails, on its long-path form.
template <typename Call>
bool PlainThenLongPath(const char16_t* name, Call&& call) {
  return PlainThenLongPathThunk(name, &InvokeNameCall<std::remove_reference_t<Call>>, NameCallAddress(call));
}

// The same, except that a name whose plain form reaches another entry goes to
// the long-path form only, so that a delete, an attribute change or a lookup
// of «x.» never acts on «x».
template <typename Call>
bool WithLongPathRetry(const char16_t* name, Call&& call) {
  return WithLongPathRetryThunk(name, &InvokeNameCall<std::remove_reference_t<Call>>, NameCallAddress(call));
}

// Below this full length the plain calls take a path (MAX_PATH less the 12
// units CreateDirectoryW keeps for an 8.3 name, the strictest of them).
constexpr std::size_t kPlainPathLimit = 248;

// Whether the long-path form of `name` names the entry its plain form names:
// the full path is short enough for the plain calls, and no component is one
// the plain form reads otherwise (ending in a dot or a space, so also "." and
// "..", which the long-path form keeps, or a device name). The last error is
// kept.
inline bool LongFormNamesTheSameEntry(const char16_t* name) {
  const DWORD error = GetLastError();
  std::u16string longForm;
  const bool built = LongPathForm(name, longForm);
  SetLastError(error);
  if (!built || longForm.size() >= kPlainPathLimit + 4) return false;  // 4: «\\?\»
  std::u16string_view rest(name);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
    const std::u16string_view component = rest.substr(0, end);
    if (!component.empty() && (component.back() == u'.' || component.back() == u' ' || IsDeviceName(component))) {
      return false;
    }
    rest.remove_prefix(end == rest.size() ? end : end + 1);
  }
  return true;
}

// WithLongPathRetry for a lookup. A plain call that finds no such file or
// folder is retried only where the long-path form could find one: extracting
// asks about names that do not exist yet, and each such call searches the
// folder (under Wine it reads the whole folder for a case-insensitive match).
template <typename Call>
bool LookUpWithLongPathRetry(const char16_t* name, Call&& call) {
  return LookUpWithLongPathRetryThunk(name, &InvokeNameCall<std::remove_reference_t<Call>>, NameCallAddress(call));
}

}  // namespace qrx
