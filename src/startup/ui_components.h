// The user-interface libraries the dialogs need, set up once at start and
// released at the end of the main routine. None of the results is checked: a
// library that fails to start leaves the run going.
#pragma once

#include <cstdint>

namespace qrx {

struct UiComponents {
  void* rich_edit_module = nullptr;  // "riched20.dll"; kept loaded until the process ends
  std::uintptr_t gdiplus_token = 0;
};

// Loads the RichEdit 2.0 library from the system folder, starts OLE, the
// common controls, GDI+ and takes the shell allocator.
void InitUiComponents(UiComponents& components);
// Releases the shell allocator, shuts down GDI+ and OLE. The rich edit
// library stays loaded.
void ShutdownUiComponents(UiComponents& components);

}  // namespace qrx
