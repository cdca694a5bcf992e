// Which DLL beside the module stops the run. Two lists of DLL names that the
// loader could pick up from the module's own folder: the first is checked on
// every system, the second only where the search path cannot be narrowed to
// the system folder (no SetDefaultDllDirectories).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qrx {

inline constexpr std::size_t kFirstDllListSize = 8;
inline constexpr std::size_t kSecondDllListSize = 53;
extern const std::array<const char16_t*, kFirstDllListSize> kFirstDllList;
extern const std::array<const char16_t*, kSecondDllListSize> kSecondDllList;

// The system behind the check: loading a DLL's system copy and looking for a
// file of a name beside the module.
class PlantedDllProbe {
 public:
  virtual ~PlantedDllProbe() = default;
  // Loads the system folder's copy of `name`; true when it loaded.
  virtual bool LoadSystemCopy(std::u16string_view name) = 0;
  // True when a file named `name` exists in the module's folder.
  virtual bool ExistsBesideModule(std::u16string_view name) = 0;
};

// The name of the DLL that stops the run, or the empty text. First list, in
// order: on systems of version 0x600 or later a name whose system copy loads
// is safe (except "DXGIDebug.dll", which always counts); any other name that
// exists beside the module is found, and the first list ends there. Without
// default DLL directories the second list follows: the first of its names
// beside the module replaces an earlier find.
std::u16string FindPlantedDll(std::uint32_t systemVersion, bool hasDefaultDirs, PlantedDllProbe& probe);

// The warning on systems before 6.0, which get it on a console instead of in
// a box; the box takes its text from the string table.
inline constexpr char16_t kConsoleWarningFormat[] =
    u"Please remove %s from %s folder. It is unsecure to run %s until it is done.";

// The warning: "%s" for the DLL, the folder and the module's file name in the
// given format text (the message box's or the console's).
std::u16string PlantedDllWarningText(std::u16string_view format, std::u16string_view dll,
                                     std::u16string_view modulePath);

}  // namespace qrx
