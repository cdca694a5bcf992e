// The floors the module's start-up is measured against under Wine: a Windows
// program that returns at once, and with the argument "window" one that also
// registers a window class and creates a window it never shows (what a
// hidden dialog costs at the least). Built like the module: static runtime,
// subsystem windows.
#include <windows.h>

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  if (lstrcmpiW(arguments, L"window") != 0) return 0;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"QrxFloor";
  if (!RegisterClassW(&windowClass)) return 1;
  HWND window = CreateWindowExW(0, L"QrxFloor", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  DestroyWindow(window);
  return 0;
}
