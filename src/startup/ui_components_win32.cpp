#include "startup/ui_components.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>
// GDI+ headers need min and max from the global namespace.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "foundation/system_dll_win32.h"

namespace qrx {
namespace {

IMalloc* g_shellAllocator = nullptr;  // process-wide, released at shutdown

}  // namespace

void InitUiComponents(UiComponents& components) {
  components.rich_edit_module = LoadSystemDll(u"riched20.dll");
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = 0x7FF;  // ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES
  InitCommonControlsEx(&controls);
  Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread, external codecs
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  components.gdiplus_token = token;
  SHGetMalloc(&g_shellAllocator);
}

void ShutdownUiComponents(UiComponents& components) {
  if (g_shellAllocator) {
    g_shellAllocator->Release();
    g_shellAllocator = nullptr;
  }
  if (components.gdiplus_token) Gdiplus::GdiplusShutdown(components.gdiplus_token);
  components.gdiplus_token = 0;
  OleUninitialize();
}

}  // namespace qrx
