// The entry, uninstall.exe and the uninstall record of a registered installation.
#include "installer/registration_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "foundation/error_tracker.h"
#include "foundation/file_attributes.h"
#include "foundation/look_up_entry.h"
#include "foundation/message_box_win32.h"
#include "foundation/path_name.h"
#include "foundation/path_system.h"
#include "foundation/text_char_class.h"
#include "foundation/text_compare.h"
#include "foundation/text_format.h"
#include "foundation/text_win32_cast.h"
#include "installer/app_registration.h"
#include "installer/dialog_controls_win32.h"
#include "installer/registration_journal.h"
#include "installer/main_dialog_host_win32.h"
#include "installer/registry.h"
#include "installer/run_log.h"
#include "installer/shell_folder.h"
#include "installer/uninstaller_image.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"

namespace qrx {
namespace {

RegistryRoot RootOf(InstallScope scope) {
  return scope == InstallScope::User ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
}

HANDLE OpenForReading(const std::u16string& path) {
  return CreateFileW(AsWide(path.c_str()), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes `bytes` under a temporary name beside `path` and then puts it in
// place, so that a failed write never leaves half a file under the name.
bool WriteFileInPlace(const std::u16string& path, const void* bytes, std::size_t size) {
  std::u16string temporary = path;
  temporary += u".new";
  HANDLE file = CreateFileW(AsWide(temporary.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const auto* next = static_cast<const std::uint8_t*>(bytes);
  bool ok = true;
  while (ok && size > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
    ok = WriteFile(file, next, chunk, &written, nullptr) && written == chunk;
    next += chunk;
    size -= chunk;
  }
  ok = CloseHandle(file) && ok;
  if (ok) ok = MoveFileExW(AsWide(temporary.c_str()), AsWide(path.c_str()), MOVEFILE_REPLACE_EXISTING) != FALSE;
  if (!ok) DeleteFileW(AsWide(temporary.c_str()));
  return ok;
}

// The module's own image, without language block, archive and signature.
bool WriteUninstaller(const std::u16string& path) {
  std::string module;
  if (!ReadWholeFile(Session().module_path, 1u << 30, module)) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(module.data());
  const auto length = ExecutableImageLength(bytes, std::min(module.size(), kImageHeadersSize), module.size());
  return length && WriteFileInPlace(path, module.data(), static_cast<std::size_t>(*length));
}

// The record of an earlier installation of the same program in this folder.
UninstallRecord EarlierRecord(const std::u16string& recordPath, const SfxSession& session) {
  std::string bytes;
  if (ReadWholeFile(recordPath, kUninstallRecordLimit, bytes)) {
    RecordReading reading = ReadUninstallRecord(bytes, AllShortcutFolders());
    // Key names do not differ by case: "Quorix.App" and "QUORIX.APP" are one entry.
    if (reading.ok && EqualsAsciiNoCase(reading.record.app_id, session.app_id)) return std::move(reading.record);
  }
  return {};
}

bool SetupFailed(const SfxSession& session) {
  return session.setup_code_enabled && session.setup_exit_code_known && session.setup_exit_code != 0;
}

// The installation is there but cannot be found or removed as registered:
// the run says so and ends with the create failure's code.
void ReportFailure(const std::u16string& path) { Errors().ReportCreateFailure(path); }

}  // namespace

bool IsProcessElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
  CloseHandle(token);
  return ok && elevation.TokenIsElevated != 0;
}

bool NeedsElevationForScope(const SfxSession& session) {
  return session.scope == InstallScope::Machine && !session.elevated_child && !IsProcessElevated();
}

void DecideInstallScope(HWND dialog) {
  SfxSession& session = Session();
  if (!UsesScopes(session)) return;
  bool allUsers = AskDefaultIsAllUsers(IsProcessElevated());
  const bool asks = session.script_scope == InstallScope::Ask && session.switch_scope == InstallScope::Unset;
  if (asks && session.silent_level == 0 && !session.elevated_child && !session.unattended) {
    const UINT preselect = allUsers ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    allUsers = ShowMessageBox(dialog, AsWide(LoadMessageText(IDS_SCOPEASK)), AsWide(GetWindowString(dialog).c_str()),
                              MB_YESNO | MB_ICONQUESTION | preselect | MessageBoxReadingFlags()) == IDYES;
  }
  session.scope = DecideScope(session, allUsers);
}

std::vector<std::u16string> ScopeShortcutFolders(InstallScope scope) {
  std::vector<std::u16string> folders;
  const bool common = scope == InstallScope::Machine;
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS, CSIDL_STARTUP}) {
    const std::u16string folder = GetShellFolder(common ? ScopedShortcutCsidl(csidl, InstallScope::Machine) : csidl);
    if (IsFullPath(folder)) folders.push_back(folder);
  }
  return folders;
}

std::vector<std::u16string> AllShortcutFolders() {
  std::vector<std::u16string> folders = ScopeShortcutFolders(InstallScope::User);
  for (std::u16string& folder : ScopeShortcutFolders(InstallScope::Machine)) folders.push_back(std::move(folder));
  return folders;
}

void BeginRegistrationJournal() {
  std::u16string destination;
  CurrentDirectory(destination);
  CurrentRegistrationJournal().Begin(Session().app_id.empty() ? std::u16string() : destination);
}

void NoteInstallShortcut(const std::u16string& link, const std::u16string& target) {
  CurrentRegistrationJournal().NoteShortcut(link, target);
}

void RegisterInstallation() {
  SfxSession& session = Session();
  const RegistrationJournal& journal = CurrentRegistrationJournal();
  const std::u16string& destination = journal.Destination();
  // A temporary folder is removed at the end of the run: there is nothing to register.
  if (session.app_id.empty() || destination.empty() || session.temp_mode || session.cancelled ||
      session.overwrite_prompt_cancelled ||
      session.child_process || Errors().ReportedMessageCount() != 0 || SetupFailed(session)) {
    return;
  }
  const std::u16string recordPath = JoinPath(destination, kUninstallRecordName);
  const std::u16string uninstallerPath = JoinPath(destination, kUninstallerName);
  UninstallRecord record = EarlierRecord(recordPath, session);
  record.app_id = session.app_id;
  record.scope = session.scope == InstallScope::User ? InstallScope::User : InstallScope::Machine;
  SystemUninstallFileSystem system;
  journal.AddTo(record, session.install_journal, system);

  const bool hadUninstaller = GetFileAttributesW(AsWide(uninstallerPath.c_str())) != INVALID_FILE_ATTRIBUTES;
  if (!WriteUninstaller(uninstallerPath)) return ReportFailure(uninstallerPath);
  const std::string bytes = WriteUninstallRecord(record);
  if (!WriteFileInPlace(recordPath, bytes.data(), bytes.size())) {
    // Without its record the uninstaller of a first installation is of no use.
    if (!hadUninstaller) DeleteFileW(AsWide(uninstallerPath.c_str()));
    return ReportFailure(recordPath);
  }

  EntryFacts facts;
  facts.title = session.app_title;
  facts.version = session.app_version;
  facts.publisher = session.app_publisher;
  // The uninstaller finds its folder in the long form and compares it with InstallLocation.
  facts.destination = LongFolderName(destination);
  facts.display_icon = journal.FirstShortcutTarget();
  facts.size_kib = record.EstimatedSizeKiB();
  const RegistryRoot root = RootOf(record.scope);
  const std::u16string key = kUninstallKeyBase + session.app_id;
  // An upgrade rewrites the entry whole: no value of the older version stays.
  DeleteRegistryKey(root, key);
  // An earlier installation into this folder for the other scope is replaced by this one.
  const RegistryRoot other = root == RegistryRoot::CurrentUser ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
  if (EntryNamesFolder(other, key, facts.destination)) DeleteRegistryKey(other, key);
  for (const EntryValue& value : UninstallEntryValues(session.app_id, facts)) {
    if (value.is_number) WriteRegistryNumber(root, key, value.name, value.number);
    else WriteRegistryString(root, key, value.name, value.text);
  }
}

PathState SystemUninstallFileSystem::StateOf(const std::u16string& path) {
  DirEntryInfo info;
  if (!LookUpEntry(path, info)) return {};
  return {true, info.is_directory, static_cast<std::int64_t>(info.size), info.modified, info.is_reparse_point};
}

bool SystemUninstallFileSystem::RemoveFile(const std::u16string& path) {
  SetAttributes(path, 0);
  return DeleteOutputFile(path);
}

bool SystemUninstallFileSystem::RemoveEmptyFolder(const std::u16string& path) { return RemoveFolder(path); }

std::u16string LongFolderName(const std::u16string& folder) {
  std::u16string longName(32768, u'\0');
  const DWORD length = GetLongPathNameW(AsWide(folder.c_str()), AsWide(longName.data()), 32768);
  if (length == 0 || length >= 32768) return folder;
  longName.resize(length);
  return longName;
}

bool EntryNamesFolder(RegistryRoot root, const std::u16string& key, const std::u16string& folder) {
  std::u16string location;
  return ReadRegistryString(root, key, u"InstallLocation", location, u"") &&
         CompareNoCase(LongFolderName(location), folder) == 0;
}

bool ReadWholeFile(const std::u16string& path, std::size_t limit, std::string& bytes) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<std::uint64_t>(size.QuadPart) <= limit;
  if (ok) {
    bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t got = 0;
    while (ok && got < bytes.size()) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
      ok = ReadFile(file, bytes.data() + got, chunk, &n, nullptr) && n > 0;
      got += n;
    }
  }
  CloseHandle(file);
  return ok;
}

}  // namespace qrx
