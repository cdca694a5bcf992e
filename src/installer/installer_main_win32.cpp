// RunInstaller: the main dialog with the two viewers it shows texts in.
#include "installer/installer_main.h"

#include <windows.h>

#include "installer/html_viewer.h"
#include "installer/start_dialog_win32.h"

namespace qrx {

void RunInstaller(InstallerServices& services) {
  StartDialogContext context{services, NewHtmlViewer(), NewHtmlViewer()};
  DialogBoxParamW(GetModuleHandleW(nullptr), L"STARTDLG", nullptr, StartDlgProc, reinterpret_cast<LPARAM>(&context));
  ReleaseViewer(context.intro_viewer);
  ReleaseViewer(context.license_viewer);
}

}  // namespace qrx
