// One Restart Manager session per file asked about: register the file, list
// the processes that use it, end the session.
#include "startup/file_holders.h"

#include <windows.h>
#include <restartmanager.h>

#include <algorithm>

#include "foundation/system_dll_win32.h"
#include "foundation/text_win32_cast.h"

namespace qrx {
namespace {

using StartSessionFn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
using RegisterResourcesFn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
using GetListFn = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
using EndSessionFn = DWORD(WINAPI*)(DWORD);

struct RestartManagerCalls {
  StartSessionFn start = nullptr;
  RegisterResourcesFn registerResources = nullptr;
  GetListFn getList = nullptr;
  EndSessionFn end = nullptr;
  bool Complete() const { return start && registerResources && getList && end; }
};

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const RestartManagerCalls& Calls() {
  static const RestartManagerCalls calls = [] {
    RestartManagerCalls found;
    if (HMODULE module = LoadSystemDll(u"rstrtmgr.dll")) {
      found.start = Lookup<StartSessionFn>(module, "RmStartSession");
      found.registerResources = Lookup<RegisterResourcesFn>(module, "RmRegisterResources");
      found.getList = Lookup<GetListFn>(module, "RmGetList");
      found.end = Lookup<EndSessionFn>(module, "RmEndSession");
    }
    return found;
  }();
  return calls;
}

// The application's name, or the file name of its program when the Restart
// Manager gives none.
std::u16string ProcessName(const RM_PROCESS_INFO& info) {
  std::u16string name(AsU16(info.strAppName));
  if (!name.empty()) return name;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, info.Process.dwProcessId);
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  if (QueryFullProcessImageNameW(process, 0, path, &length)) {
    name.assign(AsU16(path), length);
    const std::size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string::npos) name.erase(0, slash + 1);
  }
  CloseHandle(process);
  return name;
}

}  // namespace

std::vector<std::u16string> FileHolders(const std::u16string& path) {
  std::vector<std::u16string> names;
  const RestartManagerCalls& rm = Calls();
  if (!rm.Complete()) return names;
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (rm.start(&session, 0, key) != ERROR_SUCCESS) return names;
  LPCWSTR files[] = {AsWide(path.c_str())};
  if (rm.registerResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    // The list may grow between the calls: asked again a few times with room for what was needed.
    std::vector<RM_PROCESS_INFO> infos(4);
    for (int attempt = 0; attempt < 4; ++attempt) {
      UINT needed = 0;
      UINT count = static_cast<UINT>(infos.size());
      DWORD reasons = 0;
      const DWORD result = rm.getList(session, &needed, &count, infos.data(), &reasons);
      if (result == ERROR_MORE_DATA) {
        infos.resize(needed + 2);
        continue;
      }
      if (result == ERROR_SUCCESS) {
        for (UINT i = 0; i < count && i < infos.size(); ++i) {
          std::u16string name = ProcessName(infos[i]);
          if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
      }
      break;
    }
  }
  rm.end(session);
  return names;
}

}  // namespace qrx
