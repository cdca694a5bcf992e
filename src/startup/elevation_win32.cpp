// The elevated start and the hand-over, both sides.
#include "startup/elevation_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/path_system.h"
#include "foundation/process_wait.h"
#include "foundation/text_number.h"
#include "foundation/text_win32_cast.h"
#include "foundation/wipe.h"
#include "installer/run_log.h"
#include "installer/shell_folder.h"
#include "session/sfx_session.h"
#include "startup/elevated_parameters.h"
#include "startup/handover_message.h"
#include "startup/pipe_channel_win32.h"
#include "startup/setup_environment.h"

namespace qrx {
namespace {

// The pipe to the elevated instance stays open after the hand-over: the
// instance sends its run-log lines over it until it ends.
PipeChannel& InstanceChannel() {
  static PipeChannel channel;
  return channel;
}

// In the elevated instance: the pipe to the installing process, which writes
// this instance's run log.
PipeChannel& InstallerChannel() {
  static PipeChannel channel;
  return channel;
}

void RelayToInstaller(const std::string& bytes) {
  PipeChannel& channel = InstallerChannel();
  if (channel.pipe == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  // A blocking write: the installing process reads while it waits. When it
  // is gone the pipe is broken, and the lines have nowhere to go.
  if (!WriteFile(channel.pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) channel.Close();
}

// Reads the elevated instance's log bytes from the server end and appends
// them to this process's run log, in the order they came.
class LogReader {
 public:
  explicit LogReader(PipeChannel& channel) : channel_(channel) {}

  // Takes what has arrived and starts the next read; the event to wait on
  // while a read is pending, null once the instance closed its end.
  void* ReadOn() {
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(channel_.pipe, buffer_, sizeof buffer_, &got, &channel_.overlapped)) {
        // ERROR_BROKEN_PIPE: the instance has ended and everything it wrote was read.
        return GetLastError() == ERROR_IO_PENDING ? channel_.overlapped.hEvent : nullptr;
      }
      Take(got);
    }
  }
  // The pending read has completed: its bytes, then the next read.
  void* Completed() {
    DWORD got = 0;
    if (!GetOverlappedResult(channel_.pipe, &channel_.overlapped, &got, FALSE)) return nullptr;
    Take(got);
    return ReadOn();
  }

 private:
  void Take(DWORD count) {
    if (count != 0) AppendRunLogBytes(std::string(reinterpret_cast<const char*>(buffer_), count));
  }

  PipeChannel& channel_;
  std::uint8_t buffer_[4096];
};

// What the elevated instance cannot learn from its own command line.
void FillHandover(SfxSession& session) {
  const wchar_t* line = GetCommandLineW();
  const HandoverFolders folders{GetShellFolder(CSIDL_STARTUP), GetShellFolder(CSIDL_PROGRAMS),
                                GetShellFolder(CSIDL_DESKTOPDIRECTORY)};
  session.handover = MakeHandover(line != nullptr ? AsU16(line) : u"", folders, session.archive_password);
}

}  // namespace

bool StartElevatedInstance(HWND owner, const std::u16string& destination) {
  SfxSession& session = Session();
  if (destination.empty()) return false;
  const std::u16string program = ModuleFileName();
  const DWORD pid = GetCurrentProcessId();
  std::u16string parameters =
      ElevatedParameters(pid, destination, session.setup_parameters, session.unattended, session.log_file,
                         session.installer_family_codes);
  // The scope was decided here (a question may have been answered): the elevated instance keeps it.
  if (session.scope == InstallScope::Machine) parameters += u" /ALLUSERS";

  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  // An unattended run shows no window of any kind, the shell's error box included.
  request.fMask = SEE_MASK_NOCLOSEPROCESS | (session.unattended ? SEE_MASK_FLAG_NO_UI : 0);
  request.hwnd = owner;
  request.lpVerb = L"runas";
  request.lpFile = AsWide(program.c_str());
  request.lpParameters = AsWide(parameters.c_str());
  request.lpDirectory = AsWide(session.start_directory.c_str());
  request.nShow = SW_SHOWNORMAL;

  FillHandover(session);
  std::vector<std::uint8_t> message = EncodeHandover(session.handover);
  PipeChannel& channel = InstanceChannel();
  channel.Close();
  const bool serving = CreatePipeServer(channel, kPipeNamePrefix + UIntToText(pid));
  const bool started = ShellExecuteExW(&request) != FALSE;  // the pipe exists before the instance starts
  WipeBytes(session.handover.password_block.data(), session.handover.password_block.size());
  WipeBytes(parameters.data(), parameters.size() * sizeof(char16_t));
  if (!started || request.hProcess == nullptr) {
    WipeBytes(message.data(), message.size());
    channel.Close();
    return false;
  }

  // No wait for the instance to become idle first: it reads the pipe during
  // its start-up, before it has a window, so such a wait would always run
  // into its time-out. The server's connect waits for the client instead.
  // A pipe that carried no hand-over carries no log lines either.
  if (!serving || !SendOverPipe(channel, message, GetProcessId(request.hProcess))) channel.Close();
  WipeBytes(message.data(), message.size());
  session.child_process = request.hProcess;
  return true;
}

void WaitRelayingElevatedLog(HANDLE process) {
  PipeChannel& channel = InstanceChannel();
  if (channel.pipe == INVALID_HANDLE_VALUE) {
    WaitForProcessPumping(process);
    return;
  }
  LogReader reader(channel);
  void* event = reader.ReadOn();
  WaitForProcessPumping(process, event, [&reader, &event]() { return event = reader.Completed(); });
  // The instance has ended: what it wrote is in the pipe, and its end is
  // closed, so the reads end with a broken pipe once it is all taken.
  if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
    while (event != nullptr && WaitForSingleObject(event, channel.pipe_timeout_ms) == WAIT_OBJECT_0) {
      event = reader.Completed();
    }
  }
  if (event != nullptr) {
    DWORD transferred = 0;
    CancelIoEx(channel.pipe, &channel.overlapped);  // the read may still write into the record
    GetOverlappedResult(channel.pipe, &channel.overlapped, &transferred, TRUE);
  }
  channel.Close();
}

bool ReceiveHandover(SfxSession& session) {
  const std::optional<std::uint32_t> installer = ParsePipeId(session.pipe_id);
  if (!installer) return false;
  PipeChannel& channel = InstallerChannel();
  std::vector<std::uint8_t> message;
  const bool received = ReceiveOverPipe(channel, kPipeNamePrefix + session.pipe_id, *installer, message) &&
                        DecodeHandover(message.data(), message.size(), session.handover);
  WipeBytes(message.data(), message.size());
  if (!received) {
    channel.Close();
    return false;
  }
  // The installing process writes this instance's log lines.
  SetRunLogRelay(RelayToInstaller);

  SetSetupEnvironment(session.handover.command_line);
  TakeHandoverPassword(session.handover, session.archive_password);
  return true;
}

}  // namespace qrx
