// Shows the plain rendering of a script text (HtmlToTextLines) in a dialog's
// text box: in a rich edit control with its bold runs and a small margin
// inside the box, in any other box as plain lines.
#pragma once

#include <windows.h>

#include <string>

namespace qrx {

void ShowPlainRendering(HWND box, const std::u16string& text);

}  // namespace qrx
