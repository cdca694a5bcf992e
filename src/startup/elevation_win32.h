// Elevation: the installing process starts the module again with "runas" and
// hands the new instance what its command line cannot carry; the elevated
// instance receives that during its start-up.
#pragma once

#include <windows.h>

#include <string>

namespace qrx {

struct SfxSession;

// Starts the elevated instance for `destination` (-el, -s2, -d, -sp) and
// sends it the hand-over: this process's command line without its password
// switches, this user's three shortcut folders and the archive password,
// protected. True when the instance was started; the session's
// child_process then holds its handle. An empty destination starts nothing.
bool StartElevatedInstance(HWND owner, const std::u16string& destination);

// In the installing process: waits for the elevated instance (pumping
// messages) and meanwhile writes the run-log lines it sends over the pipe
// into this process's log, in order, the last of them after it ended.
void WaitRelayingElevatedLog(HANDLE process);

// In the elevated instance: receives the hand-over from the process named by
// pipe_id and applies it ("sfxcmd" and "sfxpar" from the installing
// process's command line, the archive password), and from then on sends this
// instance's run-log lines to that process over the pipe. False, with
// nothing applied and no log for this instance, when no hand-over arrived
// from that process.
bool ReceiveHandover(SfxSession& session);

}  // namespace qrx
