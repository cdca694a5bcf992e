// WaitForProcessPumping keeps messages flowing and keeps a WM_QUIT it meets;
// the setup program's shell request starts, waits and reads the exit code.
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/process_wait.h"
#include "installer/setup_program_win32.h"

namespace qrx {
namespace {

HANDLE g_event = nullptr;
int g_seen = 0;

// The counter rises only for WM_APP, because the && skips the increment for other messages.
// g_event must therefore exist and g_seen be 0 before the first WM_APP is posted.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP && ++g_seen == 3) SetEvent(g_event);
  return DefWindowProcW(window, message, wParam, lParam);
}

HANDLE TimerDueInMs(LONGLONG ms) {
  HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  LARGE_INTEGER due;
  // A negative due time is relative and counts units of 100 ns, so 200 ms becomes -2,000,000. The
  // timer is a manual-reset one and stays signalled once due.
  due.QuadPart = -ms * 10000;
  SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
  return timer;
}

TEST(WaitForProcessPumping, DispatchesMessagesWhileWaiting) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QrxWaitTest";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"QrxWaitTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  g_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_seen = 0;
  for (int i = 0; i < 3; ++i) PostMessageW(window, WM_APP, 0, 0);
  // The event is set only by the third message, so the wait ends only if it
  // dispatched them.
  WaitForProcessPumping(g_event);
  EXPECT_EQ(g_seen, 3);
  CloseHandle(g_event);
  DestroyWindow(window);
}

TEST(WaitForProcessPumping, QuitMessageMetWhileWaitingIsPostedAgain) {
  // The quit is pending before the wait starts, and the timer stands in for a process handle,
  // leaving the loop 200 ms to meet it.
  PostQuitMessage(7);
  HANDLE timer = TimerDueInMs(200);
  WaitForProcessPumping(timer);
  CloseHandle(timer);
  MSG message;
  // Taking the message off the queue also keeps the quit from reaching later tests in this thread.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

// Passes by returning; a wait that did not end would hang the run.
TEST(WaitForProcessPumping, NoHandleEndsTheWaitAtOnce) { WaitForProcessPumping(nullptr); }

TEST(ShellSetupSystem, StartsWaitsAndReadsTheFullExitCode) {
  ShellSetupSystem system(nullptr);
  SetupShellRequest request;
  request.file = u"cmd.exe";
  // 1003 does not fit in one byte: a code cut to eight bits would read 235.
  request.parameters = u"/c exit 1003";
  request.show = ShowMode::Hide;
  SetupProgramSystem::Process process = nullptr;
  ASSERT_TRUE(system.Start(request, process));
  ASSERT_NE(process, nullptr);
  system.WaitForInputIdle(process, 2000);
  system.WaitForExit(process);
  std::uint32_t code = 0;
  EXPECT_TRUE(system.ReadExitCode(process, code));
  EXPECT_EQ(code, 1003u);
  // The handle is needed for the wait and the exit code, so it is closed last.
  system.Close(process);
}

TEST(ShellSetupSystem, MissingProgramFailsWithoutAnErrorBox) {
  ShellSetupSystem system(nullptr);
  SetupShellRequest request;
  request.file = u"C:\\no such folder\\missing-setup.exe";
  // An error box would hold up an unattended run until somebody closed it.
  request.suppress_error_ui = true;
  SetupProgramSystem::Process process = nullptr;
  EXPECT_FALSE(system.Start(request, process));
  EXPECT_EQ(process, nullptr);
}

}  // namespace
}  // namespace qrx
