// The HTML text viewer: a child window laid over a placeholder control that
// hosts the system's browser control and shows a script text as an HTML
// document. Until a document has loaded, and whenever no browser control is
// available, the placeholder itself shows the plain-text rendering.
#pragma once

#include <string>

namespace qrx {

class HtmlViewer;

// A viewer with no window, no browser and no text; its event sink is made.
HtmlViewer* NewHtmlViewer();
// Releases the browser, the sink, the site and the texts, and frees the viewer.
void ReleaseViewer(HtmlViewer* viewer);

// Shows `text` in place of `placeholder` (a window handle) of a dialog.
// `moduleHandle` registers the viewer's window class; `url`, when not null,
// is navigated to instead of showing the text.
void ShowTextInViewer(HtmlViewer* viewer, void* moduleHandle, void* placeholder, const std::u16string& text,
                      const char16_t* url, bool activateAfterLoad);

// Destroys the viewer's window so that the placeholder is seen again.
void DestroyViewerWindow(HtmlViewer* viewer);

}  // namespace qrx
