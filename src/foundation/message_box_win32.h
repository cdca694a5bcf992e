// The module's message boxes: MessageBoxW with the text field made a little
// wider than the system measured it. Some fonts draw the last letter of a
// line past the width they report for it (Wine's Tahoma puts the stem of a
// final "d" there), and the field, exactly as wide as the measured text,
// would cut that letter off.
#pragma once

#include <windows.h>

namespace qrx {

// As MessageBoxW(owner, text, caption, style); the caller adds the
// language's reading flags to `style`.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);

}  // namespace qrx
