/*
 * Brings up what the dialogs need and later takes down GDI+ and OLE; both calls belong on the same
 * thread, because OLE is initialised per thread.
 */
#include "startup/ui_components.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "foundation/system_dll_win32.h"
#include "installer/side_picture_win32.h"

namespace qrx {

void InitUiComponents(UiComponents& components) {
  // Loading the library registers the rich edit window class that dialogs refer to.
  components.rich_edit_module = LoadSystemDll(u"riched20.dll");
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = 0x7FF;  // ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES
  InitCommonControlsEx(&controls);
}

void ShutdownUiComponents(UiComponents&) {
  ShutdownGdiplus();
  OleUninitialize();
}

}  // namespace qrx
