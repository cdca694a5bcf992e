// The log file is opened for each line and closed again, appending with
// sharing for readers and writers: an elevated instance writes into the same
// file while the process that started it waits, and a deployment tool may
// read it while the installation runs.
#include "installer/run_log.h"

#include <windows.h>

#include "foundation/path_system.h"
#include "foundation/text_win32_cast.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

void WriteBytes(const std::u16string& path, const std::string& bytes, DWORD access, DWORD disposition) {
  HANDLE file = CreateFileW(AsWide(path.c_str()), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

void StartRunLog(bool append) {
  SfxSession& session = Session();
  if (session.log_file.empty()) return;
  session.log_file = FullPathName(session.log_file);
  if (append) return;
  WriteBytes(session.log_file, {}, GENERIC_WRITE, CREATE_ALWAYS);  // a new, empty file
}

void WriteRunLog(std::u16string_view text) {
  const std::u16string& path = Session().log_file;
  if (path.empty()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const LogTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
  WriteBytes(path, FormatRunLogLines(time, text), FILE_APPEND_DATA, OPEN_ALWAYS);
}

}  // namespace qrx
