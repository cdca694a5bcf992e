// LoadSystemDll, and the hook through which the delay-load helper loads every
// DLL the module imports with delay.
//
// The module's static import table names only kernel32 and the C run time:
// everything else is linked through delay-load import libraries, so no DLL is
// loaded before the start-up's DLL check has narrowed the search path. The
// helper asks the hook below first; the hook loads by full system-folder path.
#include "foundation/system_dll_win32.h"

#include <windows.h>
#include <delayimp.h>

#include <string>

#include "foundation/system_dll.h"
#include "foundation/text_win32_cast.h"

namespace qrx {
namespace {

constexpr UINT kSystemFolderCapacity = 260;

// The common controls come in two versions side by side, and the one the
// manifest asks for is found through the activation context by name only: a
// full path would give the old one. The search path is narrowed to the system
// folder before any delayed load, so the helper's own load by name is safe.
bool IsSideBySideDll(const char* name) { return lstrcmpiA(name, "comctl32.dll") == 0; }

FARPROC WINAPI OnDelayLoadNote(unsigned note, PDelayLoadInfo info) {
  if (note != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) return nullptr;
  if (IsSideBySideDll(info->szDll)) return nullptr;
  std::u16string name;
  for (const char* c = info->szDll; *c != 0; ++c) name.push_back(static_cast<unsigned char>(*c));
  return reinterpret_cast<FARPROC>(LoadSystemDll(name));
}

}  // namespace

HMODULE LoadSystemDll(std::u16string_view name) {
  wchar_t folder[kSystemFolderCapacity];
  const UINT length = GetSystemDirectoryW(folder, kSystemFolderCapacity);
  // A result at or above the capacity is the size the path would need: it did not fit.
  if (length == 0 || length >= kSystemFolderCapacity) return nullptr;
  std::optional<std::u16string> path = SystemDllPath(std::u16string_view(AsU16(folder), length), name);
  if (!path) return nullptr;
  return LoadLibraryW(AsWide(path->c_str()));
}

}  // namespace qrx

// The delay-load helper's notification hook. Defined beside LoadSystemDll so
// that the object holding it is always linked into the module.
extern "C" {
extern PfnDliHook __pfnDliNotifyHook2;
PfnDliHook __pfnDliNotifyHook2 = qrx::OnDelayLoadNote;
}
