// The DLL check on Windows: the search path, the preload list, the planted-DLL
// search and the warning.
//
// Only kernel32 and the C run time are loaded when this runs: every other DLL
// the module uses is imported with delay or loaded through LoadSystemDll, so
// nothing could yet have been picked up from the module's folder.
#include "startup/dll_safety.h"

#include <windows.h>

#include <string>

#include "foundation/exit_codes.h"
#include "foundation/file_attributes.h"
#include "foundation/message_box_win32.h"
#include "foundation/path_name.h"
#include "foundation/path_system.h"
#include "foundation/system_dll_win32.h"
#include "foundation/text_win32_cast.h"
#include "localisation/dialog_localizer_win32.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "installer/run_log.h"
#include "session/sfx_session.h"
#include "startup/command_line_switches.h"
#include "startup/planted_dll_check.h"
#include "startup/preload_list.h"

namespace qrx {
namespace {

// The preload-list field. A tool that makes installers finds these eight
// bytes in the module file (they occur there once) and writes the list's
// offset over them; volatile, so the shipped value is read from the image at
// run time instead of being folded into the code.
volatile const char g_preloadListField[kPreloadFieldSize] = {'x', 'l', 'i', 's', 't', 'p', 'o', 's'};

constexpr std::uint32_t kFirstVersionWithMessageBox = 0x600;
constexpr DWORD kConsoleWarningMs = 10000;

using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// Both calls are looked up because older systems lack them. True when the
// default DLL directories are now the system folder only.
bool NarrowSearchPath() {
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  if (kernel == nullptr) return false;
  if (auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryW")))) {
    setDirectory(L"");  // the current directory leaves the search order
  }
  auto setDefaults = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefaults == nullptr) return false;
  setDefaults(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return true;
}

// Any failure skips the list silently.
void LoadPreloadList(const std::u16string& modulePath) {
  char field[kPreloadFieldSize];
  for (std::size_t i = 0; i < kPreloadFieldSize; ++i) field[i] = g_preloadListField[i];
  const std::optional<std::uint64_t> offset = PreloadListOffset(field);
  if (!offset) return;
  HANDLE file = CreateFileW(AsWide(modulePath.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  static std::uint8_t bytes[kPreloadListMaxBytes];
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(*offset);
  DWORD read = 0;
  if (SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
      ReadFile(file, bytes, kPreloadListMaxBytes, &read, nullptr)) {
    for (const std::u16string& name : PreloadListNames(bytes, read)) LoadSystemDll(name);
  }
  CloseHandle(file);
}

class SystemDllProbe : public PlantedDllProbe {
 public:
  explicit SystemDllProbe(std::u16string modulePath) : module_path_(std::move(modulePath)) {}
  bool LoadSystemCopy(std::u16string_view name) override { return LoadSystemDll(name) != nullptr; }
  bool ExistsBesideModule(std::u16string_view name) override {
    std::u16string path = module_path_;
    ReplaceNamePart(path, name);
    return FileAttributesOf(path) != kInvalidFileAttributes;
  }

 private:
  std::u16string module_path_;
};

void WarnOnConsole(const std::u16string& text) {
  if (!AllocConsole()) return;
  AttachConsole(GetCurrentProcessId());
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
  Sleep(kConsoleWarningMs);
  FreeConsole();
}

void WarnInMessageBox(const std::u16string& text) {
  // Showing the box loads these; the system copies must be in place first.
  LoadSystemDll(u"dwmapi.dll");
  LoadSystemDll(u"uxtheme.dll");
  // The language block is not loaded yet, so this box reads left to right;
  // it takes the flags like every other box all the same.
  ShowMessageBox(nullptr, AsWide(text.c_str()), AsWide(LoadMessageText(IDS_SECWARNING)),
              MB_ICONWARNING | MessageBoxReadingFlags());
}

}  // namespace

void ApplyDllSafety() {
  const bool hasDefaultDirs = NarrowSearchPath();
  const std::u16string modulePath = ModuleFileName();
  LoadPreloadList(modulePath);

  SystemDllProbe probe(modulePath);
  const std::u16string found = FindPlantedDll(SystemVersion(), hasDefaultDirs, probe);
  if (found.empty()) return;

  const wchar_t* line = GetCommandLineW();
  const UnattendedSwitches unattended = ReadUnattendedSwitches(line ? AsU16(line) : u"");
  if (unattended.unattended) {
    // No window in the unattended mode: the warning goes to the run log, if
    // there is one, and the exit code tells the outcome. The process ends
    // below, so the session record is not needed for anything else.
    Session().unattended = true;
    Session().module_path = modulePath;
    Session().log_file = unattended.log_file;
    StartRunLog(false);
    WriteRunLog(PlantedDllWarningText(LoadMessageText(IDS_SECDELDLL), found, modulePath));
    FinishRunLog(XC_FATAL);
  } else if (SystemVersion() < kFirstVersionWithMessageBox) {
    WarnOnConsole(PlantedDllWarningText(kConsoleWarningFormat, found, modulePath));
  } else {
    WarnInMessageBox(PlantedDllWarningText(LoadMessageText(IDS_SECDELDLL), found, modulePath));
  }
  // A refused run is a failure for whoever started it, not a success.
  ExitProcess(XC_FATAL);
}

}  // namespace qrx
