// qrx-recorder: the setup program of the end-to-end tests. It records how it
// was started and ends with the exit code it is told, so a test can check
// what the module handed to the programs it runs.
//
// Arguments it acts on (all others are only recorded):
//   exit=N     exit with N (decimal, the full 32 bits); 0 without it
//   sleep=MS   stay running for MS milliseconds before the second record
//
// It appends two JSON lines to the file named by the environment variable
// QRX_RECORD (or to its own path + ".record" when that is not set): a "start"
// record with its module path, command line, arguments, current folder, the
// four variables the module sets (null when unset), the show command it was
// given (-1 when none), whether the process that started it has an active
// window and the names in its current folder; and, after the
// sleep, an "end" record with the names in its current folder again.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Json(const std::wstring& text) {
  std::wstring escaped = L"\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      escaped += L'\\';
      escaped += c;
    } else if (c < 0x20) {
      wchar_t code[8];
      swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return Utf8(escaped + L"\"");
}

std::string JsonList(const std::vector<std::wstring>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Json(items[i]);
  return out + "]";
}

std::string Variable(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return "null";
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return Json(value);
}

std::wstring CurrentFolder() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  folder.resize(GetCurrentDirectoryW(size, folder.data()));
  return folder;
}

std::wstring ModulePath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::vector<std::wstring> NamesInCurrentFolder() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

void Append(const std::string& line) {
  DWORD size = GetEnvironmentVariableW(L"QRX_RECORD", nullptr, 0);
  std::wstring path;
  if (size != 0) {
    path.resize(size);
    path.resize(GetEnvironmentVariableW(L"QRX_RECORD", path.data(), size));
  } else {
    path = ModulePath() + L".record";
  }
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string bytes = line + "\n";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

DWORD ParentProcessId() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  }
  CloseHandle(snapshot);
  return parent;
}

// Whether a thread of the process that started this one has an active
// window (the window that keyboard input goes to).
bool ParentHasActiveWindow() {
  const DWORD parent = ParentProcessId();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  bool active = false;
  for (BOOL more = Thread32First(snapshot, &entry); more && !active; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != parent) continue;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    active = GetGUIThreadInfo(entry.th32ThreadID, &info) && (info.hwndActive || info.hwndFocus);
  }
  CloseHandle(snapshot);
  return active;
}

// The value of the first argument that begins with `prefix`, or `fallback`.
unsigned long long NumberArgument(int argc, wchar_t** argv, const wchar_t* prefix, unsigned long long fallback) {
  const std::size_t length = wcslen(prefix);
  for (int i = 1; i < argc; ++i) {
    if (wcsncmp(argv[i], prefix, length) == 0) return wcstoull(argv[i] + length, nullptr, 10);
  }
  return fallback;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

  std::vector<std::wstring> arguments(argv + 1, argv + argc);
  const std::string program = Json(ModulePath());
  Append("{\"event\": \"start\", \"program\": " + program + ", \"command_line\": " + Json(GetCommandLineW()) +
         ", \"arguments\": " + JsonList(arguments) + ", \"cwd\": " + Json(CurrentFolder()) +
         ", \"sfxname\": " + Variable(L"sfxname") + ", \"sfxstime\": " + Variable(L"sfxstime") +
         ", \"sfxcmd\": " + Variable(L"sfxcmd") + ", \"sfxpar\": " + Variable(L"sfxpar") +
         ", \"show\": " + std::to_string(show) +
         ", \"parent_has_active_window\": " + (ParentHasActiveWindow() ? "true" : "false") + ", \"files\": " + JsonList(NamesInCurrentFolder()) + "}");

  Sleep(static_cast<DWORD>(NumberArgument(argc, argv, L"sleep=", 0)));
  Append("{\"event\": \"end\", \"program\": " + program + ", \"files\": " + JsonList(NamesInCurrentFolder()) + "}");
  return static_cast<int>(static_cast<unsigned>(NumberArgument(argc, argv, L"exit=", 0)));
}
