// qrx-plain-dll: a DLL that does nothing. The end-to-end tests plant copies of
// it where a loader that left the system folder would find a listed name, so
// that such a load would show in the load trace (a file of junk would only
// fail to load, unseen).
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
