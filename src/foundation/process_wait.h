// Waiting for a process on the one user-interface thread: the wait polls in
// short steps and hands the thread's window messages on in between, so the
// windows stay alive while a setup program or an elevated instance runs.
#pragma once

#include <functional>

namespace qrx {

// Returns when `process` (a process handle, or any waitable handle) is
// signalled, or at once when the wait fails or there is no handle. Every
// 10 ms step that times out takes one waiting message, translates and
// dispatches it. A WM_QUIT taken meanwhile is posted again when the wait
// ends, so the message loop that owns it still sees it.
void WaitForProcessPumping(void* process);

// The same, also waiting on `event` (a manual-reset event, or null): each
// time it is signalled, `onEvent` runs and gives the event to wait on from
// then on (null: none). It must leave that event unsignalled, or the wait
// calls it again at once.
void WaitForProcessPumping(void* process, void* event, const std::function<void*()>& onEvent);

}  // namespace qrx
