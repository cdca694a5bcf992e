// Windows: after the file, a dialog resource named "RTL" in the module also
// asks for right to left, and right to left becomes the process's default
// layout before any window is created, and the reading order of the default
// sink's boxes.
#include <windows.h>

#include "foundation/message_sink.h"
#include "localisation/dialog_localizer_win32.h"
#include "localisation/language_block.h"

namespace qrx {

void LoadLanguageBlock(const std::u16string& fileName, std::optional<std::uint64_t> end) {
  LoadLanguageBlockFile(fileName, end);
  if (FindResourceW(GetModuleHandleW(nullptr), L"RTL", RT_DIALOG)) Language().SetRightToLeft(true);
  if (Language().IsRightToLeft()) SetProcessDefaultLayout(LAYOUT_RTL);
  SetDefaultSinkBoxFlags(MessageBoxReadingFlags());
}

}  // namespace qrx
