// RunInstaller: the main dialog with the two viewers it shows texts in, or
// its steps without a window.
#include "installer/installer_main.h"

#include <windows.h>

#include "installer/html_viewer.h"
#include "installer/start_dialog_win32.h"
#include "session/sfx_session.h"

namespace qrx {

bool RunsWithoutWindow(const SfxSession& session) { return session.unattended && session.silent_level == 1; }

void RunInstaller(InstallerServices& services) {
  if (RunsWithoutWindow(Session())) {
    const StartDialogContext context{services, nullptr, nullptr};
    RunStartDialogWithoutWindow(context);
    return;
  }
  StartDialogContext context{services, NewHtmlViewer(), NewHtmlViewer()};
  DialogBoxParamW(GetModuleHandleW(nullptr), L"STARTDLG", nullptr, StartDlgProc, reinterpret_cast<LPARAM>(&context));
  ReleaseViewer(context.intro_viewer);
  ReleaseViewer(context.license_viewer);
}

}  // namespace qrx
