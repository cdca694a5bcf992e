// WaitForProcessPumping through WaitForMultipleObjects and the message queue.
#include "foundation/process_wait.h"

#include <windows.h>

namespace qrx {
namespace {

constexpr DWORD kWaitStepMs = 10;

}  // namespace

void WaitForProcessPumping(void* process) { WaitForProcessPumping(process, nullptr, {}); }

void WaitForProcessPumping(void* process, void* event, const std::function<void*()>& onEvent) {
  bool quitSeen = false;
  WPARAM quitCode = 0;
  for (;;) {
    const HANDLE handles[2] = {static_cast<HANDLE>(process), static_cast<HANDLE>(event)};
    const DWORD result = WaitForMultipleObjects(event ? 2 : 1, handles, FALSE, kWaitStepMs);
    if (result == WAIT_OBJECT_0 + 1) {
      event = onEvent();
      continue;
    }
    if (result != WAIT_TIMEOUT) break;  // the process ended, or the wait failed
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) continue;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // Posting it again at once would hand it back at the next step; it is
      // kept until the wait is over instead.
      quitSeen = true;
      quitCode = message.wParam;
    } else if (got > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace qrx
