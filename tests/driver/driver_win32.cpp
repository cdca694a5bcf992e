// qrx-driver: a Windows console program that end-to-end tests use to run the
// module and work its windows. It reads one command per line on standard input
// and answers one line per command, "ok ..." or "err ...", so the test on the
// Linux side can take screenshots between steps. Fields are separated by tabs.
//
//   start <command line>              start the module; answer: ok <pid>
//   find <class|*> <caption|*> <ms>   wait for a visible top-level window of the
//                                     process (or of a process it started, such
//                                     as an elevated instance) whose caption
//                                     contains the text
//   windows                           list the process's visible top-level windows
//   children                          list the current window's controls
//   text <id>                         text of a control (-1 or 0: the window itself)
//   settext <id> <text>               set a control's text
//   click <id>                        post BM_CLICK to a control (works when the
//                                     handler opens a modal loop)
//   check <id>                        BST_CHECKED state of a button
//   enabled <id> / visible <id>       1 or 0
//   style <id> / exstyle <id>         the window style or extended style, decimal
//   combo <id>                        the combo box items, tab separated
//   progress <id>                     progress bar position
//   icon <id>                         1 when a static control shows an icon, else 0
//   layout                            the current window's rectangle and the work area
//                                     of its monitor (screen coordinates), then each
//                                     control as <id>:<class>:<visible> and its rectangle
//                                     in the window's client coordinates; rectangles are
//                                     "left top right bottom"
//   scroll <id> <lines>               scroll a multi-line edit control by lines
//   focus                             identifier of the control with the keyboard focus (the
//                                     window is brought to the front when it lost it)
//   close                             post WM_CLOSE to the current window
//   key <id> <virtual key>            post a key press to a control (0: the window)
//   gone <ms>                         wait until the current window is destroyed or hidden
//   owner                             the current window's owner becomes the
//                                     current window (also when it is hidden)
//   pid                               the id of the current window's process
//   wait <ms>                         wait for the process to end; ok <exit code>
//   kill                              end the process
//   link <path>                       read a shell link: ok <target> <arguments>
//                                     <working folder> <description> <icon> <index>
//   adddialog <exe> <name>            give the program file <exe> a dialog
//                                     resource named <name> (a copy of its
//                                     RENAMEDLG template)
//   setenv <name> <value>             set a variable for the processes started
//                                     from then on (Wine sets TMP and TEMP from
//                                     its registry, not from the Unix side)
//   servepipe <id|self> <hex bytes>   serve one hand-over message on the module's
//                                     pipe for installing process <id> ("self":
//                                     this driver), as that process would (its
//                                     last 1024 bytes, the password block,
//                                     protected cross-process first); ok <id>
//   pipeack <ms>                      wait for that client's answer (4 bytes) and
//                                     for it to close its end; ok <the answer in
//                                     hex>, err when none came
//   pipelog                           after pipeack: what the client sent behind
//                                     its answer (its run-log lines), as text
//   hold <path>                       open the file sharing nothing, as a program
//                                     that uses it would, until "release"
//   release                           close the files "hold" opened
// When standard input ends, a process still running is ended with the
// processes it started, so a test that dies can never leave the module behind.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

PROCESS_INFORMATION g_process{};
HWND g_window = nullptr;

std::wstring ReadLine() {
  std::string bytes;
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
    if (c != '\r') bytes.push_back(static_cast<char>(c));
  }
  if (c == EOF && bytes.empty()) return L"\x1";
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

// Line feeds, carriage returns, tabs and backslashes are escaped so every answer is one line.
void Answer(const std::wstring& text) {
  std::wstring escaped;
  for (wchar_t ch : text) {
    switch (ch) {
      case L'\n': escaped += L"\\n"; break;
      case L'\r': escaped += L"\\r"; break;
      case L'\\': escaped += L"\\\\"; break;
      default: escaped += ch;
    }
  }
  int n = WideCharToMultiByte(CP_UTF8, 0, escaped.data(), static_cast<int>(escaped.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, escaped.data(), static_cast<int>(escaped.size()), bytes.data(), n,
                      nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::vector<std::wstring> SplitTabs(const std::wstring& line) {
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find(L'\t', start);
    fields.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
    if (tab == std::wstring::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::wstring WindowText(HWND window) {
  int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  length = static_cast<int>(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(length > 0 ? length : 0);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

// The started process and the processes it started.
std::vector<DWORD> ProcessFamily() {
  std::vector<DWORD> family{g_process.dwProcessId};
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return family;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == g_process.dwProcessId && entry.th32ProcessID != g_process.dwProcessId) {
      family.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return family;
}

std::vector<HWND> ProcessWindows() {
  struct Search { std::vector<DWORD> pids; std::vector<HWND> found; } search{ProcessFamily(), {}};
  EnumWindows([](HWND window, LPARAM param) -> BOOL {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    for (DWORD member : s->pids) {
      if (pid == member && IsWindowVisible(window)) s->found.push_back(window);
    }
    return TRUE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Control(const std::wstring& id) {
  int number = _wtoi(id.c_str());
  if (number == 0 || number == -1) return g_window;
  return GetDlgItem(g_window, number);
}

std::wstring Hex(HWND window) {
  wchar_t text[32];
  swprintf(text, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  return text;
}

void Find(const std::vector<std::wstring>& f) {
  if (f.size() < 4) return Answer(L"err usage: find class caption ms");
  DWORD deadline = GetTickCount() + static_cast<DWORD>(_wtoi(f[3].c_str()));
  do {
    for (HWND window : ProcessWindows()) {
      bool classOk = f[1] == L"*" || ClassOf(window) == f[1];
      bool captionOk = f[2] == L"*" || WindowText(window).find(f[2]) != std::wstring::npos;
      if (classOk && captionOk) {
        g_window = window;
        return Answer(L"ok " + Hex(window) + L"\t" + WindowText(window));
      }
    }
    if (WaitForSingleObject(g_process.hProcess, 50) == WAIT_OBJECT_0) return Answer(L"err exited");
  } while (static_cast<int>(GetTickCount() - deadline) < 0);
  Answer(L"err timeout");
}

void Children() {
  std::wstring out = L"ok";
  EnumChildWindows(g_window, [](HWND child, LPARAM param) -> BOOL {
    auto* text = reinterpret_cast<std::wstring*>(param);
    *text += L"\t" + std::to_wstring(GetDlgCtrlID(child)) + L":" + ClassOf(child) + L":" + WindowText(child);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&out));
  Answer(out);
}

std::wstring RectText(const RECT& r) {
  return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) + L" " +
         std::to_wstring(r.bottom);
}

void Layout() {
  RECT window{};
  GetWindowRect(g_window, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(g_window, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT client{};
  GetClientRect(g_window, &client);
  std::wstring out = L"ok " + RectText(window) + L"\t" + RectText(monitor.rcWork) + L"\t" + RectText(client);
  for (HWND child = GetWindow(g_window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, g_window, reinterpret_cast<POINT*>(&r), 2);
    out += L"\t" + std::to_wstring(GetDlgCtrlID(child)) + L":" + ClassOf(child) + L":" +
           (IsWindowVisible(child) ? L"1" : L"0") + L":" + RectText(r);
  }
  Answer(out);
}

void Windows() {
  std::wstring out = L"ok";
  for (HWND window : ProcessWindows()) out += L"\t" + ClassOf(window) + L":" + WindowText(window);
  Answer(out);
}

void Combo(HWND box) {
  std::wstring out = L"ok";
  int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t item[2048] = {};
    SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    out += L"\t";
    out += item;
  }
  Answer(out);
}

void Start(const std::wstring& commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring line = commandLine;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &g_process)) {
    return Answer(L"err start " + std::to_wstring(GetLastError()));
  }
  Answer(L"ok " + std::to_wstring(g_process.dwProcessId));
}

std::vector<HANDLE> g_held;

void Hold(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Answer(L"err open " + std::to_wstring(GetLastError()));
  g_held.push_back(file);
  Answer(L"ok");
}

void Release() {
  for (HANDLE file : g_held) CloseHandle(file);
  g_held.clear();
  Answer(L"ok");
}

void Wait(const std::wstring& ms) {
  if (!g_process.hProcess) return Answer(L"err not started");
  if (WaitForSingleObject(g_process.hProcess, static_cast<DWORD>(_wtoi(ms.c_str()))) != WAIT_OBJECT_0) {
    return Answer(L"err timeout");
  }
  DWORD code = 0;
  GetExitCodeProcess(g_process.hProcess, &code);
  Answer(L"ok " + std::to_wstring(code));
}

void ReadLink(const std::wstring& path) {
  static const bool comReady = SUCCEEDED(CoInitialize(nullptr));
  if (!comReady) return Answer(L"err com");
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return Answer(L"err no shell link");
  }
  IPersistFile* file = nullptr;
  std::wstring out = L"err load";
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
    wchar_t text[4][2048] = {};
    wchar_t icon[2048] = {};
    int index = -1;
    link->GetPath(text[0], 2048, nullptr, SLGP_RAWPATH);
    link->GetArguments(text[1], 2048);
    link->GetWorkingDirectory(text[2], 2048);
    link->GetDescription(text[3], 2048);
    link->GetIconLocation(icon, 2048, &index);
    out = L"ok " + std::wstring(text[0]) + L"\t" + text[1] + L"\t" + text[2] + L"\t" + text[3] + L"\t" + icon +
          L"\t" + std::to_wstring(index);
  }
  if (file) file->Release();
  link->Release();
  Answer(out);
}

void Key(HWND target, const std::wstring& key) {
  const WPARAM vk = static_cast<WPARAM>(_wtoi(key.c_str()));
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
  const bool posted = PostMessageW(target, WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(scan) << 16)) &&
                      PostMessageW(target, WM_KEYUP, vk, 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
  Answer(posted ? L"ok" : L"err post");
}

void Gone(const std::wstring& ms) {
  DWORD deadline = GetTickCount() + static_cast<DWORD>(_wtoi(ms.c_str()));
  do {
    if (!g_window || !IsWindow(g_window) || !IsWindowVisible(g_window)) return Answer(L"ok");
    Sleep(20);
  } while (static_cast<int>(GetTickCount() - deadline) < 0);
  Answer(L"err timeout");
}

// A thread whose window lost the activation to another program's window (the
// tests run side by side on one desktop) has no focus until it is activated
// again; the dialog then gives the focus back to the control that had it.
void Focus() {
  const DWORD deadline = GetTickCount() + 5000;
  for (;;) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!g_window || !GetGUIThreadInfo(GetWindowThreadProcessId(g_window, nullptr), &info)) return Answer(L"err focus");
    if (info.hwndFocus || static_cast<int>(GetTickCount() - deadline) >= 0) {
      return Answer(L"ok " + std::to_wstring(info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0));
    }
    SetForegroundWindow(g_window);
    Sleep(20);
  }
}

void AddDialog(const std::wstring& path, const std::wstring& name) {
  std::vector<char> bytes;
  if (HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    HRSRC found = FindResourceW(image, L"RENAMEDLG", RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(image, found) : nullptr;
    if (const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr) {
      bytes.assign(data, data + SizeofResource(image, found));
    }
    FreeLibrary(image);
  }
  if (bytes.empty()) return Answer(L"err no template");
  HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
  if (!update) return Answer(L"err update");
  const bool added = UpdateResourceW(update, RT_DIALOG, name.c_str(), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                     bytes.data(), static_cast<DWORD>(bytes.size()));
  const bool written = EndUpdateResourceW(update, !added);
  Answer(added && written ? L"ok" : L"err update");
}

// The pipe served by servepipe: one client, one message, its answer and
// what it sent after it kept.
struct ServedPipe {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::vector<unsigned char> message;
  std::vector<unsigned char> answer;
  std::string log;
  bool answered = false;
  HANDLE thread = nullptr;
};
ServedPipe g_served;

DWORD WINAPI ServePipe(void*) {
  ServedPipe& s = g_served;
  if (ConnectNamedPipe(s.pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
    DWORD done = 0;
    if (WriteFile(s.pipe, s.message.data(), static_cast<DWORD>(s.message.size()), &done, nullptr)) {
      unsigned char answer[4];
      DWORD have = 0;
      while (have < sizeof answer && ReadFile(s.pipe, answer + have, sizeof answer - have, &done, nullptr) && done) {
        have += done;
      }
      if (have > 0) {
        s.answer.assign(answer, answer + have);
        s.answered = true;
      }
      char chunk[4096];
      s.log.clear();
      while (ReadFile(s.pipe, chunk, sizeof chunk, &done, nullptr) && done) s.log.append(chunk, done);
    }
  }
  DisconnectNamedPipe(s.pipe);
  CloseHandle(s.pipe);
  return 0;
}

void StartServingPipe(const std::wstring& id, const std::wstring& hex) {
  if (g_served.thread) return Answer(L"err already serving");
  g_served.message.clear();
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    g_served.message.push_back(static_cast<unsigned char>(std::wcstoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  if (g_served.message.size() < 1024) return Answer(L"err message shorter than the password block");
  using ProtectFn = BOOL(WINAPI*)(LPVOID, DWORD, DWORD);
  if (HMODULE crypt = LoadLibraryW(L"crypt32.dll")) {
    if (auto protect = reinterpret_cast<ProtectFn>(
            reinterpret_cast<void*>(GetProcAddress(crypt, "CryptProtectMemory")))) {
      protect(g_served.message.data() + g_served.message.size() - 1024, 1024, 1);  // CRYPTPROTECTMEMORY_CROSS_PROCESS
    }
  }
  const std::wstring pipeId = id == L"self" ? std::to_wstring(GetCurrentProcessId()) : id;
  g_served.pipe = CreateNamedPipeW((L"\\\\.\\pipe\\quorixsfxpipe" + pipeId).c_str(), PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 16384, 16384, 10000, nullptr);
  if (g_served.pipe == INVALID_HANDLE_VALUE) return Answer(L"err pipe");
  g_served.thread = CreateThread(nullptr, 0, ServePipe, nullptr, 0, nullptr);
  Answer(L"ok " + pipeId);
}

void PipeAnswer(const std::wstring& ms) {
  if (!g_served.thread) return Answer(L"err not serving");
  if (WaitForSingleObject(g_served.thread, ms.empty() ? 10000 : std::wcstoul(ms.c_str(), nullptr, 10)) !=
      WAIT_OBJECT_0) {
    return Answer(L"err timeout");
  }
  CloseHandle(g_served.thread);
  g_served.thread = nullptr;
  if (!g_served.answered) return Answer(L"err no answer");
  wchar_t hex[3];
  std::wstring text;
  for (unsigned char b : g_served.answer) {
    std::swprintf(hex, 3, L"%02x", b);
    text += hex;
  }
  Answer(L"ok " + text);
}

void PipeLog() {
  if (g_served.thread) return Answer(L"err still serving");
  const std::string& log = g_served.log;
  const int n = MultiByteToWideChar(CP_UTF8, 0, log.data(), static_cast<int>(log.size()), nullptr, 0);
  std::wstring text(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, log.data(), static_cast<int>(log.size()), text.data(), n);
  Answer(L"ok " + text);
}

bool Dispatch(const std::vector<std::wstring>& f) {
  const std::wstring& verb = f[0];
  auto arg = [&](size_t i) { return i < f.size() ? f[i] : std::wstring(); };
  if (verb == L"start") Start(arg(1));
  else if (verb == L"find") Find(f);
  else if (verb == L"windows") Windows();
  else if (verb == L"children") Children();
  else if (verb == L"text") Answer(L"ok " + WindowText(Control(arg(1))));
  else if (verb == L"settext") { SetWindowTextW(Control(arg(1)), arg(2).c_str()); Answer(L"ok"); }
  else if (verb == L"click") Answer(PostMessageW(Control(arg(1)), BM_CLICK, 0, 0) ? L"ok" : L"err post");
  else if (verb == L"check") Answer(L"ok " + std::to_wstring(SendMessageW(Control(arg(1)), BM_GETCHECK, 0, 0)));
  else if (verb == L"enabled") Answer(IsWindowEnabled(Control(arg(1))) ? L"ok 1" : L"ok 0");
  else if (verb == L"visible") Answer(IsWindowVisible(Control(arg(1))) ? L"ok 1" : L"ok 0");
  else if (verb == L"exstyle") Answer(L"ok " + std::to_wstring(GetWindowLongPtrW(Control(arg(1)), GWL_EXSTYLE)));
  else if (verb == L"style") Answer(L"ok " + std::to_wstring(GetWindowLongPtrW(Control(arg(1)), GWL_STYLE)));
  else if (verb == L"combo") Combo(Control(arg(1)));
  else if (verb == L"progress") Answer(L"ok " + std::to_wstring(SendMessageW(Control(arg(1)), PBM_GETPOS, 0, 0)));
  else if (verb == L"layout") Layout();
  else if (verb == L"scroll") {
    SendMessageW(Control(arg(1)), EM_LINESCROLL, 0, _wtoi(arg(2).c_str()));
    Answer(L"ok");
  }
  else if (verb == L"icon") Answer(SendMessageW(Control(arg(1)), STM_GETICON, 0, 0) ? L"ok 1" : L"ok 0");
  else if (verb == L"focus") Focus();
  else if (verb == L"key") Key(Control(arg(1)), arg(2));
  else if (verb == L"gone") Gone(arg(1));
  else if (verb == L"owner") {
    if (HWND owner = GetWindow(g_window, GW_OWNER)) {
      g_window = owner;
      Answer(L"ok " + Hex(owner));
    } else {
      Answer(L"err no owner");
    }
  } else if (verb == L"pid") {
    DWORD pid = 0;
    GetWindowThreadProcessId(g_window, &pid);
    Answer(L"ok " + std::to_wstring(pid));
  }
  else if (verb == L"close") Answer(PostMessageW(g_window, WM_CLOSE, 0, 0) ? L"ok" : L"err post");
  else if (verb == L"wait") Wait(arg(1));
  else if (verb == L"link") ReadLink(arg(1));
  else if (verb == L"adddialog") AddDialog(arg(1), arg(2));
  else if (verb == L"servepipe") StartServingPipe(arg(1), arg(2));
  else if (verb == L"pipeack") PipeAnswer(arg(1));
  else if (verb == L"pipelog") PipeLog();
  else if (verb == L"setenv") Answer(SetEnvironmentVariableW(arg(1).c_str(), arg(2).c_str()) ? L"ok" : L"err setenv");
  else if (verb == L"hold") Hold(arg(1));
  else if (verb == L"release") Release();
  else if (verb == L"kill") { TerminateProcess(g_process.hProcess, 0xDEAD); Answer(L"ok"); }
  else if (verb == L"quit") return false;
  else Answer(L"err unknown command " + verb);
  return true;
}

}  // namespace

int wmain() {
  for (;;) {
    std::wstring line = ReadLine();
    if (line == L"\x1") break;
    if (line.empty()) continue;
    if (!Dispatch(SplitTabs(line))) break;
  }
  // Only a module still running means the test gave up; what a module that
  // ended has started (a setup program it did not wait for) is left alone.
  if (g_process.hProcess && WaitForSingleObject(g_process.hProcess, 0) == WAIT_TIMEOUT) {
    for (DWORD pid : ProcessFamily()) {
      if (pid == g_process.dwProcessId) continue;
      if (HANDLE child = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
        TerminateProcess(child, 0xDEAD);
        CloseHandle(child);
      }
    }
    TerminateProcess(g_process.hProcess, 0xDEAD);
  }
  return 0;
}
