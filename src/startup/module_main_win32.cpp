// The process entry point: everything happens in the main routine.
#include <windows.h>

#include "startup/main_routine.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return static_cast<int>(qrx::RunMainRoutine()); }
