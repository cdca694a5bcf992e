// The long-path retry of the Win32 name calls (disk_file_retry_win32.h).
#include "foundation/disk_file_retry_win32.h"

namespace qrx {

bool CallWithLongPathThunk(const char16_t* name, NameCallThunk thunk, void* call) {
  // Building the long form may change the last error, while after a failed plain try that error is
  // the one the caller should see.
  DWORD error = GetLastError();
  std::u16string longForm;
  if (!LongPathForm(name, longForm)) {
    SetLastError(error);
    return false;
  }
  // A name that passed RefuseOverlongName can still grow past the limit once it is in long form,
  // so the length is tested again.
  if (longForm.size() > kMaxSystemPathLength) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return thunk(call, WideName(longForm.c_str()));
}

bool PlainThenLongPathThunk(const char16_t* name, NameCallThunk thunk, void* call) {
  if (RefuseOverlongName(name)) return false;
  return thunk(call, WideName(name)) || CallWithLongPathThunk(name, thunk, call);
}

bool WithLongPathRetryThunk(const char16_t* name, NameCallThunk thunk, void* call) {
  if (RefuseOverlongName(name)) return false;
  if (PlainFormNamesAnotherEntry(name)) return CallWithLongPathThunk(name, thunk, call);
  return PlainThenLongPathThunk(name, thunk, call);
}

bool LookUpWithLongPathRetryThunk(const char16_t* name, NameCallThunk thunk, void* call) {
  if (RefuseOverlongName(name)) return false;
  if (PlainFormNamesAnotherEntry(name)) return CallWithLongPathThunk(name, thunk, call);
  if (thunk(call, WideName(name))) return true;
  const DWORD error = GetLastError();
  // The plain call's "not found" stays as the last error, since the comparison keeps it. Other
  // failures, such as access denied, go on to the long form.
  if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && LongFormNamesTheSameEntry(name)) {
    return false;
  }
  return CallWithLongPathThunk(name, thunk, call);
}

}  // namespace qrx
