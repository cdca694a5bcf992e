// WaitForProcessPumping through WaitForSingleObject and the message queue.
#include "foundation/process_wait.h"

#include <windows.h>

namespace qrx {
namespace {

constexpr DWORD kWaitStepMs = 10;

}  // namespace

void WaitForProcessPumping(void* process) {
  bool quitSeen = false;
  WPARAM quitCode = 0;
  while (WaitForSingleObject(static_cast<HANDLE>(process), kWaitStepMs) == WAIT_TIMEOUT) {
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
