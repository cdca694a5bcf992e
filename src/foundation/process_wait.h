// Waiting for a process on the one user-interface thread: the wait polls in
// short steps and hands the thread's window messages on in between, so the
// windows stay alive while a setup program or an elevated instance runs.
#pragma once

namespace qrx {

// Returns when `process` (a process handle, or any waitable handle) is
// signalled, or at once when the wait fails or there is no handle. Every
// 10 ms step that times out takes one waiting message, translates and
// dispatches it. A WM_QUIT taken meanwhile is posted again when the wait
// ends, so the message loop that owns it still sees it.
void WaitForProcessPumping(void* process);

}  // namespace qrx
