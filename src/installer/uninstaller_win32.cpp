// The module as uninstall.exe: reads the record beside it, asks, removes what
// the installation left as it was, the entry and finally itself.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "foundation/exit_codes.h"
#include "foundation/message_box_win32.h"
#include "foundation/path_name.h"
#include "foundation/path_system.h"
#include "foundation/text_compare.h"
#include "foundation/text_format.h"
#include "foundation/text_win32_cast.h"
#include "installer/app_registration.h"
#include "installer/installer_main.h"
#include "installer/main_dialog_host_win32.h"
#include "installer/registration_win32.h"
#include "installer/registry.h"
#include "installer/run_log.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

constexpr std::uint32_t kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED

bool Quiet(const SfxSession& session) { return session.unattended || session.silent_level != 0; }

int Box(const std::u16string& text, UINT style) {
  return ShowMessageBox(nullptr, AsWide(text.c_str()), AsWide(LoadMessageText(IDS_UNINSTALLTITLE)),
                        style | MB_SETFOREGROUND | MessageBoxReadingFlags());
}

// A line of the run log; boxes show them at the end of an interactive run.
void Report(std::u16string& lines, const std::u16string& line) {
  WriteRunLog(line);
  lines += line;
  lines += u"\n";
}

// Starts this uninstaller again with administrator rights and waits for it.
std::uint32_t RunElevated(const SfxSession& session) {
  const std::u16string parameters = std::u16string(kUninstallSwitch) + u" -s";
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = SEE_MASK_NOCLOSEPROCESS;
  request.lpVerb = L"runas";
  request.lpFile = AsWide(session.module_path.c_str());
  request.lpParameters = AsWide(parameters.c_str());
  request.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&request) || !request.hProcess) return XC_USER_BREAK;
  WaitForSingleObject(request.hProcess, INFINITE);
  DWORD code = XC_FATAL;
  GetExitCodeProcess(request.hProcess, &code);
  CloseHandle(request.hProcess);
  return code;
}

// The entry goes only when it is this installation's: another copy of the
// program elsewhere may have rewritten it since.
void RemoveEntry(const UninstallRecord& record, const std::u16string& folder) {
  const RegistryRoot root = record.scope == InstallScope::User ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
  const std::u16string key = kUninstallKeyBase + record.app_id;
  std::u16string location;
  if (ReadRegistryString(root, key, u"InstallLocation", location, u"") && CompareNoCase(location, folder) != 0) return;
  DeleteRegistryKey(root, key);
}

// The uninstaller itself and the folder it lies in, last: a running program
// cannot delete its own file on Windows, so both are scheduled for the next
// restart when the deletion fails.
void RemoveSelf(const SfxSession& session, const std::u16string& folder, bool folderCreated, std::u16string& lines) {
  if (!DeleteFileW(AsWide(session.module_path.c_str()))) {
    if (MoveFileExW(AsWide(session.module_path.c_str()), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
      Report(lines, FormatText(LoadMessageText(IDS_UNINSTALLLATER), session.module_path));
    } else {
      Report(lines, FormatText(LoadMessageText(IDS_UNINSTALLFAILED), session.module_path));
    }
  }
  if (folderCreated && !RemoveDirectoryW(AsWide(folder.c_str()))) {
    MoveFileExW(AsWide(folder.c_str()), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
}

}  // namespace

std::uint32_t RunUninstaller() {
  SfxSession& session = Session();
  std::u16string folder = session.module_path;
  RemoveNamePart(folder);
  const std::u16string recordPath = JoinPath(folder, kUninstallRecordName);
  // Nothing of the folder may be in use while it is emptied.
  wchar_t system[MAX_PATH] = {};
  if (GetSystemDirectoryW(system, MAX_PATH)) SetCurrentDirectoryW(system);

  std::vector<std::u16string> shortcutFolders = ScopeShortcutFolders(InstallScope::User);
  for (std::u16string& common : ScopeShortcutFolders(InstallScope::Machine)) shortcutFolders.push_back(common);
  std::string bytes;
  RecordReading reading;
  const bool read = ReadWholeFile(recordPath, kUninstallRecordLimit, bytes);
  if (read) reading = ReadUninstallRecord(bytes, shortcutFolders);
  if (!reading.ok) {
    const std::u16string text = FormatText(LoadMessageText(IDS_UNINSTALLNORECORD), recordPath);
    WriteRunLog(text);
    if (!session.unattended) Box(text, MB_ICONERROR);
    return read ? XC_FATAL : XC_OPEN;
  }
  const UninstallRecord& record = reading.record;

  std::u16string name = record.app_id;
  const RegistryRoot root = record.scope == InstallScope::User ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
  ReadRegistryString(root, kUninstallKeyBase + record.app_id, u"DisplayName", name, record.app_id);
  if (!Quiet(session) && Box(FormatText(LoadMessageText(IDS_UNINSTALLASK), name), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return XC_USER_BREAK;
  }
  if (record.scope == InstallScope::Machine && !IsProcessElevated()) {
    // Unattended, nobody can answer the consent prompt: the caller is told to elevate.
    if (session.unattended) return kElevationRequired;
    return RunElevated(session);
  }

  SystemUninstallFileSystem files;
  const UninstallOutcome outcome =
      RemoveRecordedItems(record, folder, ScopeShortcutFolders(record.scope), files);
  std::u16string lines;
  for (const std::u16string& kept : outcome.changed) Report(lines, FormatText(LoadMessageText(IDS_UNINSTALLKEPT), kept));
  for (const std::u16string& stuck : outcome.failed) Report(lines, FormatText(LoadMessageText(IDS_UNINSTALLFAILED), stuck));
  RemoveEntry(record, folder);
  DeleteFileW(AsWide(recordPath.c_str()));
  RemoveSelf(session, folder, record.destination_created, lines);

  if (!Quiet(session)) {
    std::u16string text = FormatText(LoadMessageText(IDS_UNINSTALLDONE), name);
    if (!lines.empty()) text += u"\n\n" + lines;
    Box(text, outcome.failed.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
  }
  return outcome.failed.empty() ? XC_SUCCESS : XC_WARNING;
}

}  // namespace qrx
