// The elevated start and the hand-over, both sides.
#include "startup/elevation_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <vector>

#include "foundation/path_system.h"
#include "foundation/text_number.h"
#include "foundation/text_win32_cast.h"
#include "foundation/wipe.h"
#include "installer/shell_folder.h"
#include "session/sfx_session.h"
#include "startup/elevated_parameters.h"
#include "startup/handover_message.h"
#include "startup/pipe_channel_win32.h"
#include "startup/setup_environment.h"

namespace qrx {
namespace {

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
      ElevatedParameters(pid, destination, session.setup_parameters, session.unattended, session.log_file);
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
  PipeChannel channel;
  const bool serving = CreatePipeServer(channel, kPipeNamePrefix + UIntToText(pid));
  const bool started = ShellExecuteExW(&request) != FALSE;  // the pipe exists before the instance starts
  WipeBytes(session.handover.password_block.data(), session.handover.password_block.size());
  WipeBytes(parameters.data(), parameters.size() * sizeof(char16_t));
  if (!started || request.hProcess == nullptr) {
    WipeBytes(message.data(), message.size());
    return false;
  }

  // No wait for the instance to become idle first: it reads the pipe during
  // its start-up, before it has a window, so such a wait would always run
  // into its time-out. The server's connect waits for the client instead.
  if (serving) SendOverPipe(channel, message, GetProcessId(request.hProcess));
  WipeBytes(message.data(), message.size());
  session.child_process = request.hProcess;
  return true;
}

bool ReceiveHandover(SfxSession& session) {
  const std::optional<std::uint32_t> installer = ParsePipeId(session.pipe_id);
  if (!installer) return false;
  PipeChannel channel;
  std::vector<std::uint8_t> message;
  const bool received = ReceiveOverPipe(channel, kPipeNamePrefix + session.pipe_id, *installer, message) &&
                        DecodeHandover(message.data(), message.size(), session.handover);
  WipeBytes(message.data(), message.size());
  if (!received) return false;

  SetSetupEnvironment(session.handover.command_line);
  TakeHandoverPassword(session.handover, session.archive_password);
  return true;
}

}  // namespace qrx
