// The log file is opened for each line and closed again, appending with
// sharing for readers and writers, so that a deployment tool may read it while
// the installation runs. An elevated instance's lines reach it through the
// installing process, which writes them while it waits. An unattended run
// without -sl keeps its lines in memory until it knows whether it failed.
#include "installer/run_log.h"

#include <windows.h>

#include "foundation/path_system.h"
#include "foundation/text_win32_cast.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// The lines of an unattended run that has no -sl yet, already formatted.
bool g_keepInMemory = false;
std::string g_kept;
// An elevated instance's way to the installing process's log, and whether
// this run's lines take it.
RunLogRelay g_relay = nullptr;
bool g_relayed = false;

void WriteBytes(const std::u16string& path, const std::string& bytes, DWORD access, DWORD disposition) {
  HANDLE file = CreateFileW(AsWide(path.c_str()), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::u16string TempFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH + 1) return {};
  return std::u16string(AsU16(buffer), length);
}

}  // namespace

void SetRunLogRelay(RunLogRelay relay) { g_relay = relay; }

void StartRunLog(bool elevated) {
  SfxSession& session = Session();
  g_keepInMemory = false;
  g_kept.clear();
  g_relayed = false;
  if (elevated) {
    if (!g_relay) return;  // no way to the installing process: no log, never one opened by name
    g_relayed = true;
  } else if (session.log_file.empty()) {
    if (!session.unattended) return;
    g_keepInMemory = true;
  } else {
    session.log_file = FullPathName(session.log_file);
    WriteBytes(session.log_file, {}, GENERIC_WRITE, CREATE_ALWAYS);  // a new, empty file
  }
  const wchar_t* line = GetCommandLineW();
  for (const std::u16string& text : RunLogHeader(line ? AsU16(line) : u"", session.elevated_child)) {
    WriteRunLog(text);
  }
}

void WriteRunLog(std::u16string_view text) {
  const std::u16string& path = Session().log_file;
  if (!g_relayed && path.empty() && !g_keepInMemory) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const LogTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
  if (g_relayed) {
    g_relay(FormatRunLogLines(time, text));
    return;
  }
  if (path.empty()) {
    g_kept += FormatRunLogLines(time, text);
    return;
  }
  WriteBytes(path, FormatRunLogLines(time, text), FILE_APPEND_DATA, OPEN_ALWAYS);
}

void AppendRunLogBytes(const std::string& bytes) {
  const std::u16string& path = Session().log_file;
  if (!path.empty()) {
    WriteBytes(path, bytes, FILE_APPEND_DATA, OPEN_ALWAYS);
  } else if (g_keepInMemory) {
    g_kept += bytes;
  }
}

void FinishRunLog(std::uint32_t code, bool fromSetupProgram) {
  WriteRunLog(ExitCodeLogText(code, fromSetupProgram));
  if (!g_keepInMemory) return;
  g_keepInMemory = false;
  if (code != 0) {
    SfxSession& session = Session();
    const std::u16string folder = TempFolder();
    if (!folder.empty()) {
      session.log_file = AutomaticLogName(folder, session.module_path.empty() ? ModuleFileName() : session.module_path);
      WriteBytes(session.log_file, g_kept, GENERIC_WRITE, CREATE_ALWAYS);
    }
  }
  g_kept.clear();
}

std::u16string RunLogPath() {
  const SfxSession& session = Session();
  if (!session.log_file.empty()) return session.log_file;
  if (!g_keepInMemory) return {};
  const std::u16string folder = TempFolder();
  return folder.empty() ? std::u16string() : AutomaticLogName(folder, session.module_path);
}

}  // namespace qrx
