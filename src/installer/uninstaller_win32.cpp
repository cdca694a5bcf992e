// The module as uninstall.exe: reads the record beside it, asks, removes what
// the installation left as it was, the entry and finally itself.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "foundation/exit_codes.h"
#include "foundation/path_name.h"
#include "foundation/path_system.h"
#include "foundation/text_compare.h"
#include "foundation/text_format.h"
#include "foundation/text_number.h"
#include "foundation/text_win32_cast.h"
#include "installer/app_registration.h"
#include "installer/dialog_controls_win32.h"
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

// Like every box of the module: at -sq none appears, its text goes to the
// run log and the box's default answer (No) is taken.
int Box(const std::u16string& text, UINT style) {
  return ShowBoxOrLog(nullptr, text, LoadMessageText(IDS_UNINSTALLTITLE), style | MB_SETFOREGROUND);
}

// A line of the run log, message `id` about `subject`; boxes show them at
// the end of an interactive run.
void Report(std::u16string& lines, std::uint32_t id, std::u16string_view subject) {
  const std::u16string line = FormatMessageText(id, subject);
  WriteRunLog(line);
  lines += line;
  lines += u'\n';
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

// The entry goes only when it is this installation's, which names this
// folder: another copy of the program elsewhere may have rewritten it since,
// and a key without that value is some other program's.
void RemoveEntry(const UninstallRecord& record, const std::u16string& folder) {
  const RegistryRoot root = record.scope == InstallScope::User ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
  const std::u16string key = kUninstallKeyBase + record.app_id;
  if (EntryNamesFolder(root, key, folder)) DeleteRegistryKey(root, key);
}

// A copy of this uninstaller in a fresh temporary folder, started to remove
// this one's file (and its folder) once this process has ended.
bool StartFinisher(const SfxSession& session, const std::u16string& folder, bool folderCreated) {
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) return false;
  const std::u16string pid = UIntToText(GetCurrentProcessId());
  std::u16string copyFolder;
  for (unsigned n = 0; n < 100; ++n) {
    std::u16string name = u"QrxSFX-uninstall-";
    name.append(pid).append(u"-").append(UIntToText(n));
    copyFolder = JoinPath(AsU16(temp), name);
    if (CreateDirectoryW(AsWide(copyFolder.c_str()), nullptr)) break;
    copyFolder.clear();
  }
  if (copyFolder.empty()) return false;
  const std::u16string copy = JoinPath(copyFolder, kUninstallerName);
  if (!CopyFileW(AsWide(session.module_path.c_str()), AsWide(copy.c_str()), TRUE)) {
    RemoveDirectoryW(AsWide(copyFolder.c_str()));
    return false;
  }
  // Windows paths hold no double quote, so quoting is enough.
  std::u16string line = u"\"";
  line.append(copy).append(u"\" /UNINSTALL-FINISH=").append(pid).append(folderCreated ? u"R" : u"");
  line.append(u" \"-d").append(folder).append(u"\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(AsWide(copy.c_str()), AsWide(line.data()), nullptr, nullptr, FALSE, 0, nullptr,
                      AsWide(copyFolder.c_str()), &startup, &process)) {
    DeleteFileW(AsWide(copy.c_str()));
    RemoveDirectoryW(AsWide(copyFolder.c_str()));
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The uninstaller itself and the folder it lies in, last: a running program
// cannot delete its own file on Windows. For all users both are removed at
// the next restart; a user without administrator rights cannot schedule
// that, so a copy from the temporary folder removes them once this process
// has ended (the copy itself goes at the next restart, or with the
// temporary files).
void RemoveSelf(const SfxSession& session, const UninstallRecord& record, const std::u16string& folder,
                std::u16string& lines) {
  const bool folderCreated = record.destination_created;
  if (DeleteFileW(AsWide(session.module_path.c_str()))) {
    if (folderCreated) RemoveDirectoryW(AsWide(folder.c_str()));
    return;
  }
  if (record.scope == InstallScope::User && StartFinisher(session, folder, folderCreated)) return;
  if (MoveFileExW(AsWide(session.module_path.c_str()), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    Report(lines, IDS_UNINSTALLLATER, session.module_path);
    if (folderCreated) MoveFileExW(AsWide(folder.c_str()), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  } else {
    Report(lines, IDS_UNINSTALLFAILED, session.module_path);
  }
}

// The finisher's work: only for a running uninstall.exe of `folder` whose
// record is gone (its uninstall went through), so the switch given by hand
// can remove nothing else.
std::uint32_t FinishUninstall(const SfxSession& session) {
  const std::u16string& value = session.uninstall_finish;
  const bool removeFolder = !value.empty() && (value.back() == u'R' || value.back() == u'r');
  const std::u16string_view number = std::u16string_view(value).substr(0, value.size() - (removeFolder ? 1 : 0));
  const std::u16string uninstaller = JoinPath(session.destination, kUninstallerName);
  const std::u16string record = JoinPath(session.destination, kUninstallRecordName);
  const DWORD pid = static_cast<DWORD>(TextToInt64(number));
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return XC_OPEN;
  wchar_t image[32768] = {};
  DWORD size = 32768;
  const bool same = QueryFullProcessImageNameW(process, 0, image, &size) &&
                    CompareNoCase(AsU16(image), FullPathName(uninstaller)) == 0 &&
                    GetFileAttributesW(AsWide(record.c_str())) == INVALID_FILE_ATTRIBUTES;
  const bool ended = same && WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
  CloseHandle(process);
  if (!ended) return XC_FATAL;
  // The ended process's image may stay mapped a moment longer.
  bool removed = false;
  for (int attempt = 0; attempt < 50 && !removed; ++attempt) {
    removed = DeleteFileW(AsWide(uninstaller.c_str())) != FALSE || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (!removed) Sleep(100);
  }
  if (removeFolder) RemoveDirectoryW(AsWide(session.destination.c_str()));
  std::u16string own = session.module_path;
  RemoveNamePart(own);
  MoveFileExW(AsWide(session.module_path.c_str()), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  MoveFileExW(AsWide(own.c_str()), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return removed ? XC_SUCCESS : XC_WRITE;
}

}  // namespace

std::uint32_t RunUninstaller() {
  SfxSession& session = Session();
  if (!session.uninstall_finish.empty()) return FinishUninstall(session);
  std::u16string folder = session.module_path;
  RemoveNamePart(folder);
  // Started by a short name, the folder still compares with the entry's InstallLocation.
  folder = LongFolderName(folder);
  const std::u16string recordPath = JoinPath(folder, kUninstallRecordName);
  // Nothing of the folder may be in use while it is emptied.
  wchar_t system[MAX_PATH] = {};
  if (GetSystemDirectoryW(system, MAX_PATH)) SetCurrentDirectoryW(system);

  const std::vector<std::u16string> shortcutFolders = AllShortcutFolders();
  std::string bytes;
  const bool read = ReadWholeFile(recordPath, kUninstallRecordLimit, bytes);
  const RecordReading reading = read ? ReadUninstallRecord(bytes, shortcutFolders) : RecordReading{};
  if (!reading.ok) {
    const std::u16string text = FormatMessageText(IDS_UNINSTALLNORECORD, recordPath);
    if (!session.unattended) WriteRunLog(text);  // at -sq the box puts it there instead
    Box(text, MB_ICONERROR);
    return read ? XC_FATAL : XC_OPEN;
  }
  const UninstallRecord& record = reading.record;

  // The entry's DisplayName, or the AppId when it has none (the read starts from that fallback).
  std::u16string name;
  const RegistryRoot root = record.scope == InstallScope::User ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
  ReadRegistryString(root, kUninstallKeyBase + record.app_id, u"DisplayName", name, record.app_id);
  if (!Quiet(session) && Box(FormatMessageText(IDS_UNINSTALLASK, name), MB_YESNO | MB_ICONQUESTION) != IDYES) {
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
  for (const std::u16string& kept : outcome.changed) Report(lines, IDS_UNINSTALLKEPT, kept);
  for (const std::u16string& stuck : outcome.failed) Report(lines, IDS_UNINSTALLFAILED, stuck);
  // A file that could not be removed (in use, say) keeps the installation
  // registered: its entry, the record and the uninstaller stay, so the
  // uninstall can be run again for the rest (what is gone now counts as gone).
  const bool complete = outcome.failed.empty();
  if (complete) {
    RemoveEntry(record, folder);
    DeleteFileW(AsWide(recordPath.c_str()));
    RemoveSelf(session, record, folder, lines);
  }

  if (!Quiet(session)) {
    std::u16string text = complete ? FormatMessageText(IDS_UNINSTALLDONE, name) : std::u16string();
    if (!lines.empty()) text += (text.empty() ? u"" : u"\n\n") + lines;
    Box(text, complete ? MB_ICONINFORMATION : MB_ICONWARNING);
  }
  return complete ? XC_SUCCESS : XC_WARNING;
}

}  // namespace qrx
