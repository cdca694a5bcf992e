// The user-interface libraries the dialogs need, set up once at start and
// released at the end of the main routine. None of the results is checked: a
// library that fails to start leaves the run going.
#pragma once

#include <cstdint>

namespace qrx {

struct UiComponents {
  void* rich_edit_module = nullptr;  // "riched20.dll"; kept loaded until the process ends
};

// Loads the RichEdit 2.0 library from the system folder, starts OLE and the
// common controls. GDI+ starts with the first picture a shown dialog needs
// (SessionSideBitmap), and the folder picker takes the shell allocator
// itself: a silent run that never shows a window loads neither GDI+, the
// imaging component nor the shell.
void InitUiComponents(UiComponents& components);
// Shuts down GDI+ (when a picture started it) and OLE. The rich edit library
// stays loaded.
void ShutdownUiComponents(UiComponents& components);

}  // namespace qrx
