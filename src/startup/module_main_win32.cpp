// The process entry point. Everything happens in the main routine.
#include <windows.h>

#include "resources/resource_ids.h"

static INT_PTR CALLBACK StartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  LoadLibraryW(L"riched20.dll");
  DialogBoxParamW(instance, L"STARTDLG", nullptr, StartDlgProc, 0);
  return 0;
}
