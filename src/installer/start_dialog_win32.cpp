// STARTDLG: reads the script, runs its passes at dialog start, shows the
// introduction and the license, checks the destination, runs the extraction
// with progress and a log, and closes with the script's message or the error
// summary. Silent levels press OK themselves.
//
// The unattended mode runs the same steps with no window at all (a null
// dialog): nobody could see or answer one, and a window alone costs a short
// installation more time than its extraction. Its destination box is then a
// text of its own, and the silent level's OK is a call.
//
// The procedure is re-entered while an installation runs (the engine, the
// prompts and the log pump messages); the session flags extraction_running,
// pause_allowed, paused, finished and cancelled decide what a re-entered
// command means.
#include "installer/start_dialog_win32.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <shlwapi.h>

#include <new>

#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/error_tracker.h"
#include "foundation/message_box_win32.h"
#include "foundation/message_sink.h"
#include "foundation/path_system.h"
#include "foundation/text_win32_cast.h"
#include "installer/destination_commands.h"
#include "installer/dialog_callbacks_win32.h"
#include "installer/extraction_display_win32.h"
#include "installer/dialog_controls_win32.h"
#include "installer/dialog_prologue_win32.h"
#include "installer/dialog_text.h"
#include "installer/html_viewer.h"
#include "installer/installer_main.h"
#include "installer/license_dialog.h"
#include "installer/main_dialog_host_win32.h"
#include "installer/main_dialog_window_win32.h"
#include "installer/password_prompt.h"
#include "installer/registration_win32.h"
#include "installer/run_log.h"
#include "installer/side_picture_win32.h"
#include "installer/temp_folder_claim.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "resources/resource_ids.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

constexpr LPARAM kLogTextLimit = 0x400000;
constexpr LONG_PTR kNoPrefixStyle = 0x80;  // SS_NOPREFIX
constexpr LPARAM kCaretToEnd = 100000000;

// The context RunInstaller handed to the running dialog, or none.
const StartDialogContext* g_context = nullptr;
// Set by EndStartDialog: the dialog has ended and must not be shown any more.
bool g_ended = false;
// At silent level 1 the dialog may stay hidden for the whole run. Giving a
// control of a hidden dialog the focus activates the dialog, which takes the
// keyboard from the window the user is in and has to hand the activation
// back when the dialog is destroyed; nobody sees the focus there. So the
// installation start focuses the log only in a shown dialog (one shown later
// gives the focus itself), and the destination box gets its autocompletion,
// which only a shown box can use, when the dialog is first shown.
bool g_autocomplete_attached = false;

HtmlViewer* IntroViewer() { return g_context ? g_context->intro_viewer : nullptr; }

MainDialogSink& DialogSink() {
  static MainDialogSink sink;
  return sink;
}

void SetItemMessageText(HWND dialog, int id, UINT messageId) { SetDlgItemTextW(dialog, id, MessageTextW(messageId)); }

void ShowIntro(HWND dialog, const std::u16string& text) {
  ShowTextInViewer(IntroViewer(), GetModuleHandleW(nullptr), GetDlgItem(dialog, IDC_INFOTEXT), text,
                   nullptr, false);
}

// The edit field of the destination box: the box itself when it is an Edit,
// otherwise its Edit child.
HWND DestinationEdit(HWND dialog) {
  HWND box = GetDlgItem(dialog, IDC_DESTEDIT);
  wchar_t className[16] = {};
  GetClassNameW(box, className, 16);
  if (lstrcmpiW(className, L"Edit") == 0) return box;
  return FindWindowExW(box, nullptr, L"Edit", nullptr);
}

void OnOk(HWND dialog);

void AttachAutoComplete(HWND dialog) {
  if (g_autocomplete_attached) return;
  g_autocomplete_attached = true;
  if (HWND edit = DestinationEdit(dialog)) SHAutoComplete(edit, SHACF_FILESYS_ONLY);
}

// The silent level presses OK: synchronously, so a level-1 installation runs
// inside WM_INITDIALOG (or, without a window, inside this call).
void PressOk(HWND dialog) {
  if (dialog) {
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  } else {
    OnOk(dialog);
  }
}

void OnEngineAborted(HWND dialog) {
  SfxSession& session = Session();
  session.extraction_running = 0;
  session.finished = true;
  session.archive_unusable = true;
  const bool shownHere = !IsWindowVisible(dialog);
  ShowWindow(dialog, SW_SHOWNORMAL);
  if (shownHere) SetFocus(GetDlgItem(dialog, IDC_INFOTEXT));
  EnableDlgItem(dialog, IDCANCEL, false);
  const bool worthReading = (!session.script_text.empty() || session.log_started) && Errors().ReportedMessageCount() > 0;
  // The unattended mode keeps nothing open to be read: the log has the lines.
  if (!worthReading || session.unattended) PressOk(dialog);
}

void RunExtraction(HWND dialog) {
  SfxSession& session = Session();
  try {
    // The defaults extract every member ("*") and set all three times.
    ExtractOptions options;
    options.archiveName = session.module_path;
    options.freshenOnly = session.freshen_only;
    options.updateOnly = session.update_only;
    options.journal = &session.install_journal;
    // Unattended, nobody is asked for a password: -p is the password given in
    // advance, and an encrypted member without one fails as with a wrong one.
    if (session.unattended) {
      options.noPasswordPrompt = true;
      if (session.archive_password.IsSet()) options.advancePassword = &session.archive_password;
    }
    MainDialogCallbacks callbacks;
    RunEngine(options, callbacks);
  } catch (const std::bad_alloc&) {
    Errors().ReportOutOfMemory();
    OnEngineAborted(dialog);
  } catch (...) {
    OnEngineAborted(dialog);
  }
}

// ---- The closing step ----------------------------------------------------

void ShowClosingMessage(HWND dialog) {
  SfxSession& session = Session();
  std::u16string caption = session.done_title.empty() ? GetWindowString(dialog) : session.done_title;
  if (!IsWindowVisible(dialog)) {
    // Silent level 1: the dialog was never shown; show it minimally so the box comes to the front.
    MoveWindow(dialog, 0, 0, 0, 0, FALSE);
    ShowWindow(dialog, SW_MINIMIZE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetForegroundWindow(dialog);
  }
  ShowMessageBox(dialog, AsWide(session.done_text.c_str()), AsWide(caption.c_str()),
              MB_ICONINFORMATION | MessageBoxReadingFlags());
}

// The window as the run leaves it, shown before any closing box: the status
// line says the run is over, the bar is full and OK reads Close. Cancel stays
// where error lines wait to be read, since it ends the dialog as Close does.
void ShowFinishedState(HWND dialog, bool withErrors) {
  SetItemMessageText(dialog, IDC_DESTEDITTITLE, withErrors ? IDS_EXTRACTIONERRORS : IDS_EXTRACTIONDONE);
  SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETPOS, 100, 0);
  SetItemMessageText(dialog, IDOK, IDS_DONE);
  EnableDlgItem(dialog, IDOK, true);
  if (!withErrors) EnableDlgItem(dialog, IDCANCEL, false);
  HWND log = GetDlgItem(dialog, IDC_INFOTEXT);
  // The log is read from its last line, with nothing selected over its red lines.
  SendMessageW(log, EM_SETSEL, kCaretToEnd, kCaretToEnd);
  SendMessageW(log, EM_SCROLLCARET, 0, 0);
  SetFocus(GetDlgItem(dialog, IDOK));
  UpdateWindow(dialog);
}

void CloseInstallation(HWND dialog) {
  SfxSession& session = Session();
  if (Errors().ReportedMessageCount() < 1) {
    if (!session.cancelled && !session.overwrite_prompt_answered && !session.unattended &&
        (!session.done_text.empty() || !session.done_title.empty())) {
      ShowFinishedState(dialog, false);
      ShowClosingMessage(dialog);
    }
    EndStartDialog(dialog, 1);
    return;
  }
  if (session.cancelled) {
    EndStartDialog(dialog, 1);
    return;
  }
  std::u16string summary = ErrorSummaryText(Errors().ExitCode(), Errors().SharingViolationSeen());
  if (session.unattended) {
    // Nothing waits for Close: the summary's first line joins the log (what
    // follows it speaks of the window) and the exit code tells the outcome.
    WriteRunLog(std::u16string_view(summary).substr(0, summary.find(u'\n')));
    EndStartDialog(dialog, 1);
    return;
  }
  session.finished = true;
  ShowFinishedState(dialog, true);
  ShowMessageBox(dialog, AsWide(summary.c_str()), MessageTextW(IDS_ERROR), MB_ICONWARNING | MessageBoxReadingFlags());
}

// ---- The installation ----------------------------------------------------

void RunInstallation(HWND dialog) {
  SfxSession& session = Session();
  session.extraction_running = 1;
  ShowDlgItem(dialog, IDC_BROWSE, false);
  ShowDlgItem(dialog, IDC_DESTEDIT, false);
  SetItemMessageText(dialog, IDOK, IDS_PAUSE);
  ShowDlgItem(dialog, IDC_SEPARATOR, true);
  HWND status = GetDlgItem(dialog, IDC_DESTEDITTITLE);
  SetWindowTextW(status, L"");
  SetWindowLongPtrW(status, GWL_STYLE, GetWindowLongPtrW(status, GWL_STYLE) | kNoPrefixStyle);

  RunScriptPass(dialog, ScriptPass::PassPresetup);
  RunScriptPass(dialog, ScriptPass::PassDelete);
  session.pause_allowed = true;
  BeginRegistrationJournal();
  RunExtraction(dialog);
  session.pause_allowed = false;
  RunScriptPass(dialog, ScriptPass::PassShortcut);
  if (!session.cancelled && !session.overwrite_prompt_cancelled && Errors().ReportedMessageCount() == 0 &&
      !session.child_process) {
    RunScriptPass(dialog, ScriptPass::PassSetup);
  }
  RegisterInstallation();
  EnableDlgItem(dialog, IDOK, true);
  session.extraction_running = 0;
  CloseInstallation(dialog);
}

void PauseUntilContinued(HWND dialog) {
  SfxSession& session = Session();
  session.paused = !session.paused;
  SetItemMessageText(dialog, IDOK, session.paused ? IDS_CONTINUE : IDS_PAUSE);
  // Holds the engine, which waits in a callback further down the stack,
  // until Continue or Cancel.
  MSG message;
  while (session.paused && !session.cancelled && GetMessageW(&message, nullptr, 0, 0)) {
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// The destination cannot be used: the box, a warning code, and the dialog ends.
void RefuseDestination(HWND dialog, const std::u16string& destination) {
  std::u16string text = BadFolderText(destination);
  Errors().RaiseExitCode(XC_WARNING);
  ShowBoxOrLog(dialog, text, LoadMessageText(IDS_ERROR), MB_ICONWARNING);
  Errors().AddMessageLine();  // counted like a line: the box was the report
  EndStartDialog(dialog, 0);
}

void OnOk(HWND dialog) {
  SfxSession& session = Session();
  if (!session.finished && session.pause_allowed) return PauseUntilContinued(dialog);
  // Outside the engine the installation steps may still pump messages (the
  // shell, setup programs): OK must not start a second installation then.
  if (session.extraction_running != 0) return;
  std::u16string destination = DestinationBoxText(dialog);
  if (session.finished) {
    if (session.archive_unusable) session.cancelled = true;
    EndStartDialog(dialog, 1);
    return;
  }
  if (session.archive_unusable) {
    session.cancelled = true;
    return CloseInstallation(dialog);
  }

  HWND log = GetDlgItem(dialog, IDC_INFOTEXT);
  if (Errors().ReportedMessageCount() == 0) {
    SendMessageW(log, EM_SETSEL, 0, -1);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  }
  if (log && IsWindowVisible(dialog)) SetFocus(log);
  WriteRunLog(std::u16string(u"destination: ").append(destination));
  AppendLogText(false, FirstLogLine(session.temp_mode, destination));
  if (!session.elevated_child) {
    MainDialogHost host(dialog);
    StoreSavedPath(host, session, destination);
  }
  InstallerServices& services = g_context->services;
  if (NeedsTempFolderClaim(session)) {
    // Another installer may have taken the name chosen at dialog start: the
    // folder is made here, under the next free name when need be.
    const bool created = ClaimTempFolder(session, TempFolderMaker(services, session.temp_folder_user_only));
    destination = session.temp_folder;
    SetDestinationBoxText(dialog, destination);
    // A folder for this user only must be one made here with that access list.
    if (!created && session.temp_folder_user_only) return RefuseDestination(dialog, destination);
  }

  // An installation for all users writes the machine's entry and folders:
  // it takes administrator rights first. One for the current user never asks for them.
  DestinationProbe probe{false, true};
  if (!NeedsElevationForScope(session)) probe = services.ProbeDestination(destination, session.elevated_child);
  if (session.scope == InstallScope::User) probe.need_admin = false;
  // A temporary folder this process did not make is someone else's to fill and remove.
  if (probe.usable && !MayInstallIntoDestination(session)) return RefuseDestination(dialog, destination);
  if (probe.usable) return RunInstallation(dialog);
  // Unattended, no consent prompt may wait for an answer: the run ends with
  // the system's "elevation required" and says how to go on.
  if (probe.need_admin && session.unattended) {
    Errors().RaiseExitCode(XC_NEEDS_ELEVATION);
    WriteRunLog(std::u16string(u"\"").append(destination).append(
        u"\" needs administrator rights: run the installer elevated (as administrator or SYSTEM); -sq never asks "
        u"for them"));
    EndStartDialog(dialog, 0);
    return;
  }
  // The elevated instance installs; this dialog ends and the main routine waits for it.
  if (probe.need_admin && services.StartElevatedInstance(dialog, destination)) {
    EndStartDialog(dialog, 0);
    return;
  }
  RefuseDestination(dialog, destination);
}

void OnCancel(HWND dialog) {
  SfxSession& session = Session();
  session.cancelled = true;
  if (session.extraction_running == 0 || Errors().ReportedMessageCount() == 0) EndStartDialog(dialog, 0);
}

void OnBrowse(HWND dialog) {
  std::u16string folder;
  if (BrowseForFolder(dialog, LoadMessageText(IDS_BROWSETITLE), folder)) SetDlgItemString(dialog, IDC_DESTEDIT, folder);
}

// ---- WM_INITDIALOG -------------------------------------------------------

void ReadScript(HWND dialog) {
  SfxSession& session = Session();
  session.log_started = false;
  try {
    session.script_text = ReadArchiveComment(session.module_path).text;
  } catch (const std::bad_alloc&) {
    Errors().ReportOutOfMemory();
    OnEngineAborted(dialog);
  } catch (...) {
    OnEngineAborted(dialog);
  }
}

// Returns false when the dialog has ended (license declined).
bool RunDialogStartPasses(HWND dialog) {
  SfxSession& session = Session();
  RunScriptPass(dialog, ScriptPass::PassDialog);
  if (!session.intro_text.empty() && session.silent_level == 0) ShowIntro(dialog, session.intro_text);
  if (session.silent_level != 1) {
    SetForegroundWindow(dialog);
    // Unattended (-s2 -sq) the license counts as accepted: nobody is there to read it.
    if (!session.elevated_child && !session.unattended) {
      RunScriptPass(dialog, ScriptPass::PassLicense);
      if (!session.license_text.empty() && ShowLicense(g_context->license_viewer) == 0) {
        session.cancelled = true;
        EndStartDialog(dialog, 1);
        return false;
      }
    }
  }
  RunScriptPass(dialog, ScriptPass::PassTempFolder);
  return true;
}

void OnInitDialog(HWND dialog) {
  SfxSession& session = Session();
  session.main_window = dialog;
  SetDefaultSinkOwner(dialog);
  Errors().SetSink(&DialogSink());
  if (session.app_icon) SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(session.app_icon));
  // At silent level 1 the dialog may stay hidden for the whole run: the
  // picture is then set when the dialog is about to be shown (WM_WINDOWPOSCHANGING).
  if (session.silent_level != 1) AttachSideBitmap(dialog, IDC_STARTDLG_PICTURE);
  SendDlgItemMessageW(dialog, IDC_INFOTEXT, EM_EXLIMITTEXT, 0, kLogTextLimit);

  std::u16string destination = session.destination;
  if (destination.empty()) CurrentDirectory(destination);
  SetDestinationBoxText(dialog, destination);
  g_autocomplete_attached = false;  // attached when the dialog is shown

  ReadScript(dialog);
  const bool hasScript = !session.script_text.empty();
  if (hasScript) RunScriptPass(dialog, ScriptPass::PassSettings);
  DecideInstallScope(dialog);
  if (!session.has_setup_command) {
    SetItemMessageText(dialog, IDC_PROGRESSTITLE, IDS_EXTRACTPROGRESS);
    SetItemMessageText(dialog, IDOK, IDS_EXTRACTBUTTON);
  }
  if (hasScript && !RunDialogStartPasses(dialog)) return;

  if (!session.log_started && session.intro_text.empty() && session.silent_level == 0) {
    ShowIntro(dialog, DefaultIntroText(session.has_setup_command));
  }
  if (session.silent_level == 2) EnableDlgItem(dialog, IDC_DESTEDIT, false);
  if (session.temp_mode) {
    EnableDlgItem(dialog, IDC_BROWSE, false);
    EnableDlgItem(dialog, IDC_DESTEDIT, false);
  }
  if (session.silent_level != 0 && !session.cancelled) {
    if (session.silent_level == 1) PressOk(dialog);
    else PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }
  if (session.archive_unusable) SetItemMessageText(dialog, IDOK, IDS_DONE);
}

}  // namespace

void EndStartDialog(HWND dialog, INT_PTR result) {
  g_ended = true;
  if (dialog) EndDialog(dialog, result);
}

void RunStartDialogWithoutWindow(const StartDialogContext& context) {
  g_context = &context;
  g_ended = false;
  SetLogIntroViewer(nullptr);
  try {
    OnInitDialog(nullptr);
  } catch (const std::bad_alloc&) {
    Errors().ReportOutOfMemory();
  } catch (...) {
  }
  // What WM_DESTROY does for the window.
  Errors().SetSink(nullptr);
  SetDefaultSinkOwner(nullptr);
  Session().main_window = nullptr;
  g_context = nullptr;
  StopShellCom();
}

INT_PTR CALLBACK StartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // No exception may cross into the dialog manager: the procedure is
  // re-entered from inside the engine while it pumps messages.
  try {
    DialogPrologue(dialog, message, L"STARTDLG");
    switch (message) {
      case WM_INITDIALOG:
        g_context = reinterpret_cast<const StartDialogContext*>(lParam);
        g_ended = false;
        SetLogIntroViewer(g_context->intro_viewer);
        try {
          OnInitDialog(dialog);
        } catch (const std::bad_alloc&) {
          Errors().ReportOutOfMemory();
        }
        // A run that ended inside (silent level 1) has put the focus on
        // Close; the dialog manager would give it to the log, all selected.
        // A dialog that has ended there is never shown: no control takes the focus.
        return Session().finished || g_ended ? FALSE : TRUE;
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          case IDOK:
            OnOk(dialog);
            return TRUE;
          case IDCANCEL:
            OnCancel(dialog);
            return TRUE;
          case IDC_BROWSE:
            OnBrowse(dialog);
            return TRUE;
        }
        return FALSE;
      case WM_WINDOWPOSCHANGING: {
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (position->flags & SWP_SHOWWINDOW) {
          if (g_ended) {
            position->flags = (position->flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
          } else {
            AttachSideBitmap(dialog, IDC_STARTDLG_PICTURE);
            AttachAutoComplete(dialog);
          }
        }
        return FALSE;
      }
      case WM_DESTROY:
        ReleaseSideBitmap(dialog, IDC_STARTDLG_PICTURE);
        // Lines reported after the dialog has gone go to the default sink.
        Errors().SetSink(nullptr);
        SetDefaultSinkOwner(nullptr);
        Session().main_window = nullptr;
        SetLogIntroViewer(nullptr);
        g_context = nullptr;
        return FALSE;
    }
  } catch (...) {
  }
  return FALSE;
}

}  // namespace qrx
